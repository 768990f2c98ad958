/*
 * Answers the unknown polar whatever position is passed in.
 */
#include "player/Player.h"

PolarVector2D Player::FindLocalSafeTarget(const Vector2D&) const { return UnknownPolarVector2D; }
