#pragma once

#include <csignal>

/// Installs SignalHandler for SIGSEGV, SIGFPE and SIGPIPE, in that order, and returns
/// the result of the last installation. Nothing installs it: the server link sends
/// with MSG_NOSIGNAL, and faults are better left to the sanitizers and core dumps.
int RegisterSignals();

/// Reports the signal on standard output and ends the process with status 1. Uses
/// only write(2) and _exit(2), so it is safe to run inside a signal.
void SignalHandler(int signal, siginfo_t* info, void* context);
