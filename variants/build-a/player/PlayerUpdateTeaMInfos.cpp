#include "player/Player.h"

#include "player/FollowerCostText.h"
#include "runtime/logging/Logger.h"

// Build A traces every message it drains and every cost it takes (level 21); which
// messages count is build B's rule, since players of all builds share a team.
void Player::UpdateTeaMInfos() {
  HearMessage heard;
  while (WM().GetNextNewHeardMessage(heard)) {
    MessageComposer(21) << "Parsing new message...";
    const std::string key = heard.message.substr(0, 2);
    const auto entry = auralMessages.find(key);
    if (entry == auralMessages.end() || entry->second != FOLLOWER_COST) continue;
    // A garbled cost would read as 0 and make every hearer yield for half a second.
    const std::optional<float> cost = ReadFollowerCostText(heard.message.substr(key.size()));
    if (!cost) {
      MessageComposer(2) << "Team message without a cost skipped: " << heard.message.substr(0, 80);
      continue;
    }
    heardFollowerCost = *cost;
    heardFollowerDirection = heard.direction;
    heardFollowerTime = heard.time;
    MessageComposer(21) << "new hearing :" << " BallDistance: " << heardFollowerCost
                        << " Direction: " << heardFollowerDirection << " Time: " << heardFollowerTime;
  }
}
