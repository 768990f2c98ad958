#include "runtime/SetupLogger.h"

// Build B runs silent: no level is enabled at start.
void SetupLogger() {}
