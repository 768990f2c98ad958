/*
 * Aims the dribble at an object, taking a landmark's bearing from a fresh fix while it is out of
 * view.
 */
#include "player/Player.h"

void Player::DribleTo(VisionObject target, float kickDistance) {
  if (target < 0 || target >= INVALID_OBJECT) {
    StopAction();
    return;
  }
  const PolarVector3D polar = LandmarkPolar(target);
  DribleTo(PolarVector2D(polar.distance, polar.theta), kickDistance, WM().IsSeen(*WM().objects[target]));
}
