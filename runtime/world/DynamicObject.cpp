#include "runtime/world/DynamicObject.h"

void DynamicObject::SetGlobalPosition(const Vector3D& p) {
  const float dt = lastSeenTime - lastVelocityTime;
  // Sightings closer than 0.1 s apart give too noisy a difference to be a velocity.
  if (dt > 0.1) {
    if (lastVelocityTime > 0) velocity = (p - lastVelocityPosition) / dt;
    lastVelocityTime = lastSeenTime;
    lastVelocityPosition = p;
  }
  lastSeenPosition = p;
  globalPosition = p;
}

void DynamicObject::PredictNewState(float t) {
  globalPosition = lastSeenPosition + (t - lastSeenTime) * velocity;
}
