/*
 * Empties the heard-message queue; a later accepted cost replaces an earlier one.
 */
#include "player/Player.h"

void Player::UpdateTeaMInfos() {
  HearMessage heard;
  while (WM().GetNextNewHeardMessage(heard)) TakeHeardCost(heard);
}
