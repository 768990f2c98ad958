/*
 * Speaks a cost value as team messages.
 */
#include "player/BasePlayer.h"

#include "player/FollowerCostText.h"

void BasePlayer::SaySymbol(AuralMessage kind, float value) {
  // The map is ordered by key, so finding a kind needs a full scan.
  for (const auto& [key, entryKind] : auralMessages) {
    if (entryKind == kind) Say(key + FollowerCostText(value));
  }
}
