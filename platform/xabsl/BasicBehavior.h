#pragma once

#include "xabsl/Parameters.h"

#include <string>

namespace xabsl {

/// Anything the engine can run: a name and a set of parameters the engine may set.
class Behavior {
 public:
  /// Keeps its own copy of the name and starts with an empty parameter set.
  explicit Behavior(const char* name) : name_(name != nullptr ? name : "") {}
  virtual ~Behavior() = default;
  Behavior(const Behavior&) = delete;
  Behavior& operator=(const Behavior&) = delete;

  const char* getName() const { return name_.c_str(); }

  /// Runs the behaviour once.
  virtual void execute() = 0;
  /// Told after the engine has set parameters; nothing to do by default.
  virtual void parametersChanged() {}

  Parameters parameters;

 private:
  std::string name_;
};

/// A behaviour written in C++ rather than in the engine's own language. It declares
/// its parameters when the engine registers it.
class BasicBehavior : public Behavior {
 public:
  using Behavior::Behavior;
  virtual void registerParameters() {}
};

}  // namespace xabsl
