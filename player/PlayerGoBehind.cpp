/*
 * Walks up to the object, then circles it until both opponent posts lie ahead.
 */
#include "player/Player.h"

bool Player::GoBehind(VisionObject object, float reach, float) {
  if (object < 0 || object >= INVALID_OBJECT) {
    StopAction();
    return false;
  }
  if (!MoveTo(WM().LocalPolar(object), reach, UnknownAngle, 1.2f)) return false;
  return TurnAround(object, 0);
}
