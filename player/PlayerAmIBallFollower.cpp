#include "player/Player.h"

#include <cmath>

bool Player::AmIBallFollower() {
  const WorldModel& wm = WM();
  // The heard cost carries the speaker's +2 for standing level with or beyond the ball;
  // the own side of the comparison is the plain distance.
  const bool better = std::fabs(heardFollowerTime - wm.GameTime()) < 0.5f &&
                      wm.LocalPolar(BALL).distance * 100 > heardFollowerCost;
  if (better) {
    if (!isBallFollower) {
      hit = 0;
      return false;
    }
    if (hit <= 0) {
      isBallFollower = false;
      return false;
    }
    --hit;
    return true;
  }
  if (isBallFollower) return true;
  if (hit < FOLLOWER_HIT_LIMIT) {
    ++hit;
    return false;
  }
  isBallFollower = true;
  return true;
}
