#include "runtime/startup/SetupLogger.h"

// Build B runs silent: no level is enabled at start.
void SetupLogger() {}
