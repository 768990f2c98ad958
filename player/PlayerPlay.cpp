#include "player/Player.h"

// TODO: the strategy. Until it comes the player stands still and only answers each
// perception, which is safe: no skill is requested.
void Player::Play() {}
