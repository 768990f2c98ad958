#pragma once

/// Enables the log levels a program has at start. Build B enables none and runs
/// silent; builds A and C enable 1 (warnings) and 2 (errors). Called once by start-up
/// on the main thread before anything else logs.
void SetupLogger();
