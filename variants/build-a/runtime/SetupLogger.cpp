#include "runtime/SetupLogger.h"

#include "runtime/Logger.h"

// Warnings and errors are shown from the first line of start-up on.
void SetupLogger() {
  Log.addLogLevel(1);
  Log.addLogLevel(2);
}
