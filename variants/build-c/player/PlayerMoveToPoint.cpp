#include "player/Player.h"

#include <cmath>

// Build C arrives facing by a bearing term instead of the own heading: the final bearing
// is the term less the point's bearing, so the arrival turn settles where twice the
// point's bearing meets the term. A term not known (the bearing of a ball never seen)
// asks for no final turn.
bool Player::MoveTo(const Vector2D& point, float reach, float bearingTerm) {
  const WorldModel& wm = WM();
  const Vector3D own = wm.OwnPosition();
  // Before the first fix the own position is not known: no walk.
  const bool known = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(own.x) &&
                     std::isfinite(own.y) && std::isfinite(own.z);
  if (!known) {
    StopAction();
    return false;
  }
  const PolarVector3D target(wm.FieldToCamera(Vector3D(point.x - own.x, point.y - own.y, 0 - own.z)));
  const float finalBearing = std::isfinite(bearingTerm) ? bearingTerm - target.theta : UnknownAngle;
  return MoveTo(target, reach, finalBearing, 1.5f);
}
