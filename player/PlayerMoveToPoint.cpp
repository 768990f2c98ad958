#include "player/Player.h"

#include <cmath>

// The point is turned into the camera frame, so that the walk steers by the same
// bearings as the vision. The final bearing is |heading - 90| less the point's bearing
// (atan2 of the heading's x over its y, as the walk was tuned), so the final turn
// settles where twice the point's bearing meets |heading - 90|.
bool Player::MoveTo(const Vector2D& point, float reach, float) {
  const WorldModel& wm = WM();
  const Vector3D own = wm.OwnPosition();
  const Vector3D heading = wm.OwnHeading();
  // Before the first fix neither the own position nor the heading is known: no walk.
  const bool known = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(own.x) &&
                     std::isfinite(own.y) && std::isfinite(own.z) && std::isfinite(heading.x) &&
                     std::isfinite(heading.y) && (heading.x != 0 || heading.y != 0);
  if (!known) {
    StopAction();
    return false;
  }
  const PolarVector3D target(wm.FieldToCamera(Vector3D(point.x - own.x, point.y - own.y, 0 - own.z)));
  const double headingTerm = std::atan2(static_cast<double>(heading.x), static_cast<double>(heading.y)) * RAD_TO_DEG;
  const float finalBearing = static_cast<float>(std::fabs(headingTerm - 90)) - target.theta;
  return MoveTo(target, reach, finalBearing, 1.5f);
}
