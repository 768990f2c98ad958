/*
 * Accepts a target object and returns without requesting any action.
 */
#include "player/Player.h"

void Player::ShootTo(const VisionObject&) {}
