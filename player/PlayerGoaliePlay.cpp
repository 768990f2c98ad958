#include "player/Player.h"

// TODO: the goalie's behaviour, which the strategy calls; until then nothing calls it.
void Player::GoaliePlay() {}
