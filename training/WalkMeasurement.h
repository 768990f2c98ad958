#pragma once

#include "runtime/world/WorldModelCore.h"

#include <optional>

/// What one perception tells a walking trial.
struct WalkSample {
  /// False when no position was known: the trial keeps its values from before.
  bool measured = false;
  /// Metres walked from the own goal line: the mean of the seen feet's x (camera
  /// frame) plus the own field x plus 9. Mixing the two frames is what the trainers'
  /// fitness was tuned with.
  float d = 0;
  /// |x of the right foot - x of the left foot|, metres.
  float footSeparation = 0;
  /// The server's own-position height, metres; none without "mypos".
  std::optional<float> height;
};

/// Reads a walking trial's measures from the world model, both walking trainers alike,
/// and stands in for what the server does not send. The server sends "mypos" only when
/// its robot's own-position sensor is switched on, and then only with vision; it never
/// sends the top-level foot items. So:
/// - position: "mypos" when finite, else the own self-localised position when its fix
///   is at most 1 s old, else nothing is measured;
/// - feet: a foot not finite counts 0 in d, and the separation keeps its last finite
///   value (0 at first);
/// - height: only from "mypos"; without it the trainers judge a fall by the fall state.
///
/// Owned by one trainer and used on its thread; reads the world model unlocked, as
/// plain numbers, while the perception thread writes it.
class WalkMeasurement {
 public:
  enum class PositionSource { SERVER, SELF_LOCALISED, NONE };

  static constexpr float MAX_FIX_AGE_S = 1.0f;

  /// Which position this perception offers.
  static PositionSource Source(const WorldModelCore& wm);
  static const char* SourceName(PositionSource source);

  WalkSample Measure(const WorldModelCore& wm);
  /// The foot separation starts again at 0.
  void Reset() { lastSeparation_ = 0; }

 private:
  float lastSeparation_ = 0;
};
