#include "player/Player.h"

#include "runtime/logging/Logger.h"

#include <cmath>

// Build A elects without memory: the role can change from one cycle to the next.
bool Player::AmIBallFollower() const {
  const WorldModel& wm = WM();
  const bool better = std::fabs(heardFollowerTime - wm.GameTime()) < 0.5f &&
                      wm.LocalPolar(BALL).distance * 100 > heardFollowerCost;
  if (better) return false;
  MessageComposer(21) << "I am Ball Follower";
  return true;
}
