#pragma once

#include "xabsl/BasicBehavior.h"

/// A basic behaviour of the behaviour engine that carries a gain and a wait flag as
/// engine parameters ("<name>.gain", "<name>.wait") and logs each run. Nothing in the
/// programs builds one yet; it is ready for behaviours the engine would run. Lives on
/// the engine's thread (the main thread).
class BehaviorBase : public xabsl::BasicBehavior {
 public:
  explicit BehaviorBase(const char* name);
  /// A new behaviour of the same name with its own empty parameter set and the start
  /// gain: nothing else is taken from `other`.
  BehaviorBase(const BehaviorBase& other);
  BehaviorBase& operator=(const BehaviorBase&) = delete;
  ~BehaviorBase() override = default;

  /// Logs "Running behavior " and the name at level 19.
  void execute() override;
  /// Registers "<name>.gain" unless a decimal parameter "gain" is registered, and
  /// "<name>.wait" unless a boolean parameter "wait" is.
  void registerParameters() override;

  double gain = 10.0;  // percent
  bool wait = false;
};
