#pragma once

#include "xabsl/BasicBehavior.h"

#include <cstdint>
#include <vector>

namespace xabsl {

/// The behaviour engine, reduced to what the program uses of it: it is built with the
/// clock that behaviours would be timed by, and basic behaviours can be registered,
/// which lets them declare their parameters. No option graph is ever loaded or run.
/// Owned by the agent and used on the main thread only.
class Engine {
 public:
  /// Milliseconds on an arbitrary, steadily increasing scale.
  using TimeFunction = std::uint32_t (*)();

  explicit Engine(TimeFunction clock) : clock_(clock) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::uint32_t getCurrentTime() const { return clock_ != nullptr ? clock_() : 0; }

  /// Lets the behaviour declare its parameters and keeps it (not owned) for the engine.
  void registerBasicBehavior(BasicBehavior& behavior) {
    behavior.registerParameters();
    behaviors_.push_back(&behavior);
  }
  const std::vector<BasicBehavior*>& basicBehaviors() const { return behaviors_; }

 private:
  TimeFunction clock_;
  std::vector<BasicBehavior*> behaviors_;  // not owned
};

}  // namespace xabsl
