#include "player/Player.h"

bool Player::FixIsFresh(const WorldModel& wm) {
  // Written so that a time not yet known (not a number) counts as stale.
  return wm.CurrentTime() - wm.LastLocalizationTime() <= FRESH_S;
}
