#include "runtime/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

siginfo_t InfoWithCode(int code) {
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  info.si_code = code;
  return info;
}

}  // namespace

// The handler must end the process itself (it may run inside a fault), with status 1.
TEST(SignalHandlerDeathTest, ReportsAndEndsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int signal;
    int code;
  };
  const Case cases[] = {{"segv", SIGSEGV, 1}, {"fpe", SIGFPE, 3}, {"pipe", SIGPIPE, 0}, {"other", SIGUSR1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    siginfo_t info = InfoWithCode(c.code);
    EXPECT_EXIT(SignalHandler(c.signal, &info, nullptr), testing::ExitedWithCode(1), "");
  }
}
