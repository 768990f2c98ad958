#include "player/Player.h"

#include <cmath>

// Build C arrives facing by a bearing term instead of the own heading: the bearing the body
// turns to (the ball's, or 0 to stand as it came), and then stands. A walk or a turn left
// running went on after the arrival, past the place or the bearing and back. Taken the
// other way round (the term less the point's bearing), the arrival turn settled where
// twice the point's bearing met the term, and within a metre of the point its bearing
// swings with every fix: the robot turned back and forth at its place. A term not known
// (the bearing of a ball never seen) asks for no final turn.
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
  const float finalBearing = std::isfinite(bearingTerm) ? target.theta - bearingTerm : UnknownAngle;
  if (!MoveTo(target, reach, finalBearing, 1.5f)) return false;
  StopAction();
  return true;
}
