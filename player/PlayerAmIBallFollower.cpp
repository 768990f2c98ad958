#include "player/Player.h"

#include <cmath>

bool Player::AmIBallFollower() {
  const WorldModel& wm = WM();
  // Both sides of the comparison are costs. Against the heard cost (with the speaker's +2
  // for standing level with or beyond the ball) the plain own distance let two team-mates
  // that both stood beyond the ball keep the role at once and run into each other.
  const bool better = std::fabs(heardFollowerTime - wm.GameTime()) < 0.5f &&
                      wm.BallHandlingCost() * 100 > heardFollowerCost;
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
