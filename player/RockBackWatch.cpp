#include "player/RockBackWatch.h"

#include <cmath>

bool RockBackWatch::Update(const Vector3D& acceleration) {
  // Not a number fails both tests: such a reading neither leans nor lies.
  const float pitch = std::atan2(acceleration.z, acceleration.y) * static_cast<float>(RAD_TO_DEG);
  if (forward_ < FORWARD_READINGS) forward_ = pitch > FORWARD_DEG ? forward_ + 1 : 0;
  onBack_ = std::fabs(pitch) < BACK_DEG ? onBack_ + 1 : 0;
  return forward_ >= FORWARD_READINGS && onBack_ >= BACK_READINGS;
}
