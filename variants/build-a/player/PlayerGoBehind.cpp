#include "player/Player.h"

// Build A reaches the object by its own walk, then circles it as build B does.
bool Player::GoBehind(VisionObject object, float reach, float /*unused*/) {
  if (!MoveTo(object, reach)) return false;
  return TurnAround(object, 0);
}
