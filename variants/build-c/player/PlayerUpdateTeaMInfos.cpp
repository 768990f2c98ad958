#include "player/Player.h"

#include "runtime/logging/Logger.h"

// Build C traces every message it drains and every cost it takes (level 21), so a log
// of one player shows which team-mate's cost it yielded to.
void Player::UpdateTeaMInfos() {
  HearMessage heard;
  while (WM().GetNextNewHeardMessage(heard)) {
    MessageComposer(21) << "Parsing new message...";
    if (!TakeHeardCost(heard)) continue;
    MessageComposer(21) << "new hearing :" << " BallDistance: " << heardFollowerCost
                        << " Direction: " << heardFollowerDirection << " Time: " << heardFollowerTime;
  }
}
