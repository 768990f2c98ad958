#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

/// Runs a call that may block (a skill, a decision) on another thread and waits for it.
/// A call that does not return within a minute cannot be joined, so the test program
/// ends there rather than hang.
template <class Call>
void MustReturn(Call call) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the skill did not return";
    std::abort();
  }
}
