#include "player/Player.h"

#include "runtime/logging/Logger.h"

// Build A traces every message it drains and every cost it takes (level 21); which
// messages count is build B's rule, since players of all builds share a team.
void Player::UpdateTeaMInfos() {
  HearMessage heard;
  while (WM().GetNextNewHeardMessage(heard)) {
    MessageComposer(21) << "Parsing new message...";
    if (!TakeHeardCost(heard)) continue;
    MessageComposer(21) << "new hearing :" << " BallDistance: " << heardFollowerCost
                        << " Direction: " << heardFollowerDirection << " Time: " << heardFollowerTime;
  }
}
