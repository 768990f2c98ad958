#pragma once

#include <string>

/// One message heard from a team-mate, as the server delivered it.
struct HearMessage {
  std::string message;  // the text said; empty once handed out
  float time = 0;       // the game time the server stamped on it, s
  float direction = 0;  // where it came from, degrees, as the server sends it
};
