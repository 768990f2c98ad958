#pragma once

#include "runtime/world/BaseObject.h"

/// A moving thing: the ball, or one limb of a seen player. Adds a velocity estimate,
/// sampled over at least 0.1 s of sightings, and a prediction from the last position.
/// Written by the perception thread only (see BaseObject).
class DynamicObject : public BaseObject {
 public:
  DynamicObject() = default;

  /// Samples the velocity when more than 0.1 s of sighting time has passed since the
  /// last sample, then stores p. The caller sets lastSeenTime first.
  void SetGlobalPosition(const Vector3D& p) override;
  /// globalPosition = lastSeenPosition + (t - lastSeenTime) * velocity.
  virtual void PredictNewState(float t);

  float lastVelocityTime = 0;                      // lastSeenTime at the last sample; 0: none yet
  Vector3D velocity{0, 0, 0};                      // metres per second
  Vector3D lastVelocityPosition = UnknownVector3D; // position at the last sample
  Vector3D lastSeenPosition = UnknownVector3D;     // last position stored; predictions start here
};
