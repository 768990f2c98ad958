#include "runtime/startup/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

siginfo_t InfoWithCode(int code) {
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  info.si_code = code;
  return info;
}

// Matches exactly `text`: the death test reads the child's whole standard error.
std::string Exactly(const std::string& text) {
  std::string pattern = "^";
  for (char c : text) {
    if (std::strchr(".[]{}()\\*+?|^$", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace

// The handler must end the process itself (it may run inside a fault), with status 1,
// after its report on standard output.
TEST(SignalHandlerDeathTest, ReportsAndEndsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int signal;
    int code;
    std::string report;
  };
  const Case cases[] = {
      {"segv mapping", SIGSEGV, 1, "Segmentation fault with mapping error.\n"},
      {"segv permission", SIGSEGV, 2, "Segmentation fault with premission error.\n"},
      {"segv other", SIGSEGV, 3, "Unknown segmentation fault error!\n"},
      {"fpe", SIGFPE, 3, "Floating point exception:\nFloat division by zero\n"},
      {"fpe other", SIGFPE, 9, "Floating point exception:\nUnknown!\n"},
      {"pipe", SIGPIPE, 0, "Broken pipe!\n"},
      {"other", SIGUSR1, 0, "SIGNAL: Unknown!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    siginfo_t info = InfoWithCode(c.code);
    // Standard output is moved onto standard error, where the death test can read it;
    // what the child had buffered for standard output goes out before, to the old one.
    EXPECT_EXIT((std::fflush(stdout), dup2(STDERR_FILENO, STDOUT_FILENO),
                 SignalHandler(c.signal, &info, nullptr)),
                testing::ExitedWithCode(1), Exactly("Signal received: \n" + c.report));
  }
}
