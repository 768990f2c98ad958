#include "runtime/world/WorldModelCore.h"

#include <cmath>

namespace {

// Weights of the stored position and of the new fix: a two-landmark fix (the camera taken
// as level) is trusted less than a three-landmark one.
struct BlendWeights {
  float old;
  float fix;
};
constexpr BlendWeights TWO_LANDMARKS{0.5f, 0.5f};
constexpr BlendWeights THREE_LANDMARKS{0.3f, 0.7f};

bool IsFinite(const Vector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Build A moves the stored position gradually toward each fix, which damps the jitter of
// single sightings at the price of lagging behind a walking robot. The first fix has
// nothing to blend with and is taken as it is.
Vector3D WorldModelCore::OwnPositionFromFix(const Vector3D& fix, int landmarkCount) const {
  // A fix that is not a number is no fix: handed on as it is, the store drops it. Blended,
  // it would poison the stored position and every fix after it.
  if (!IsFinite(fix)) return fix;
  const Vector3D& old = players[myId - TEAMMATE_1].globalPosition;
  Vector3D position = fix;
  if (!IsUnknown(old)) {
    const BlendWeights w = landmarkCount == 2 ? TWO_LANDMARKS : THREE_LANDMARKS;
    position = {w.old * old.x + w.fix * fix.x,  //
                w.old * old.y + w.fix * fix.y,  //
                w.old * old.z + w.fix * fix.z};
  }
  // The height is checked only after the blend: a camera far from the standing head
  // height (0.5 m) means the fix geometry went wrong, not that we fly.
  if (position.z < 0.4f || position.z > 0.6f) position.z = 0.5f;
  return position;
}
