#include "runtime/startup/SetupLogger.h"

#include "runtime/logging/Logger.h"

// Warnings and errors are shown from the first line of start-up on.
void SetupLogger() {
  Log.addLogLevel(1);
  Log.addLogLevel(2);
}
