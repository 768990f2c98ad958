/*
 * Sets the team name once the base player has been built.
 */
#include "player/Player.h"

#include <utility>

Player::Player(std::string teamName) { SetTeamName(std::move(teamName)); }
