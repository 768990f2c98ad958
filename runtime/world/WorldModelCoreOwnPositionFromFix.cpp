#include "runtime/world/WorldModelCore.h"

#include <cmath>

// Build B stores each fix as it is. Only the height is checked: a camera far from the
// standing head height (0.5 m) means the fix geometry went wrong, not that we fly.
Vector3D WorldModelCore::OwnPositionFromFix(const Vector3D& fix, int /*landmarkCount*/) const {
  Vector3D position = fix;
  if (std::fabs(position.z - 0.5f) > 0.1f) position.z = 0.5f;
  return position;
}
