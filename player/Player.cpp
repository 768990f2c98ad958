#include "player/Player.h"

#include "runtime/Exception.h"

Player::Player(const std::string& teamName) : teamName_(teamName) {}

void Player::LoadActionFile(const std::string& fileName) {
  throw Exception("No motion system can load " + fileName + " yet");
}
