#include "player/Player.h"

#include "player/FollowerCostText.h"
#include "runtime/logging/Logger.h"

bool Player::TakeHeardCost(const HearMessage& heard) {
  const std::string key = heard.message.substr(0, 2);
  const auto entry = auralMessages.find(key);
  if (entry == auralMessages.end() || entry->second != FOLLOWER_COST) return false;
  // A garbled cost would read as 0 and make every hearer yield for half a second.
  const std::optional<float> cost = ReadFollowerCostText(heard.message.substr(key.size()));
  if (!cost) {
    MessageComposer(2) << "Team message without a cost skipped: " << heard.message.substr(0, 80);
    return false;
  }
  heardFollowerCost = *cost;
  heardFollowerDirection = heard.direction;
  heardFollowerTime = heard.time;
  return true;
}
