#include "runtime/startup/SetupLogger.h"

#include "runtime/logging/Logger.h"

// Build C starts as build A does: warnings and errors from the first line on.
void SetupLogger() {
  Log.addLogLevel(1);
  Log.addLogLevel(2);
}
