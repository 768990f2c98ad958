/*
 * Reports a fatal signal and ends the process. Install binds SignalHandler to one signal; the
 * handler turns the signal number and si_code into text, prints it through WriteText and exits. It
 * avoids streams because the signal may have interrupted a stream operation halfway.
 */
#include "runtime/startup/Signals.h"

#include <unistd.h>

#include <cstring>
#include <iostream>

namespace {

void WriteText(const char* text) {
  size_t left = std::strlen(text);
  // write may take only part of the text, so the loop goes on from the first unsent byte; an error
  // or a zero result drops the rest.
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

const char* SegvText(int code) {
  switch (code) {
    case 1: return "Segmentation fault with mapping error.";
    case 2: return "Segmentation fault with premission error.";
    default: return "Unknown segmentation fault error!";
  }
}

const char* FpeText(int code) {
  switch (code) {
    case 1: return "Integer division by zero";
    case 2: return "Integer overflow";
    case 3: return "Float division by zero";
    case 4: return "Float overflow";
    case 5: return "Float underflow";
    case 6: return "Float inexact result";
    case 7: return "Float invalid operation";
    case 8: return "Subscript out of range";
    default: return "Unknown!";
  }
}

bool Install(int signal, const char* failureText) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = SignalHandler;
  // SA_SIGINFO selects the three-argument handler; without it info would not be passed.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(signal, &action, nullptr) == 0) return true;
  std::cout << failureText << std::endl;
  return false;
}

}  // namespace

int RegisterSignals() {
  Install(SIGSEGV, "ERROR registering signal handler for SIGSEGV");
  Install(SIGFPE, "ERROR registering signal handler for SIGFPE");
  return Install(SIGPIPE, "ERROR registering signal handler for SIGPIPE") ? 0 : -1;
}

void SignalHandler(int signal, siginfo_t* info, void*) {
  // Code 0 matches no case in SegvText or FpeText, so a null info yields their unknown text.
  const int code = info != nullptr ? info->si_code : 0;
  WriteText("Signal received: \n");
  switch (signal) {
    case SIGSEGV:
      WriteText(SegvText(code));
      break;
    case SIGPIPE:
      WriteText("Broken pipe!");
      break;
    case SIGFPE:
      WriteText("Floating point exception:\n");
      WriteText(FpeText(code));
      break;
    default:
      WriteText("SIGNAL: Unknown!");
      break;
  }
  WriteText("\n");
  // Returning after a faulting instruction would run that instruction again; _exit also skips exit
  // handlers and stream flushing.
  _exit(1);
}
