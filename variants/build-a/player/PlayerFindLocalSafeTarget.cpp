/*
 * Converts a ground point to camera-frame distance and bearing; subtracting own.z makes the
 * distance include the own height.
 */
#include "player/Player.h"

PolarVector2D Player::FindLocalSafeTarget(const Vector2D& point) const {
  const WorldModel& wm = WM();
  const Vector3D own = wm.OwnPosition();
  const PolarVector3D camera(wm.FieldToCamera(Vector3D(point.x - own.x, point.y - own.y, 0 - own.z)));
  return PolarVector2D(camera.distance, camera.theta);
}
