#include "player/Player.h"

void Player::DribleTo(VisionObject target, float kickDistance) {
  if (target < 0 || target >= INVALID_OBJECT) {
    StopAction();
    return;
  }
  const BaseObject& object = *WM().objects[static_cast<std::size_t>(target)];
  DribleTo(PolarVector2D(object.localPolar.distance, object.localPolar.theta), kickDistance, WM().IsSeen(object));
}
