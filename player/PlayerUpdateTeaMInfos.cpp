#include "player/Player.h"

// TODO: reading the team's cost messages, which the ball-follower election calls; until
// then nothing calls it and the heard cost stays unknown (9999).
void Player::UpdateTeaMInfos() {}
