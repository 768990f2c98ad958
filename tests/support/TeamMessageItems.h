#pragma once

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

/// A PlayOn perception at server time 10 + 0.02 * cycle and game time `gameTime`, then
/// `items`, then the ball `ballDistance` m straight ahead (none when negative).
inline std::string PlayOn(int cycle, float gameTime, float ballDistance, const std::string& items = "") {
  char text[512];
  std::snprintf(text, sizeof text, "(time (now %.2f))(GS (t %.2f) (pm PlayOn))%s", 10 + 0.02 * cycle, gameTime,
                items.c_str());
  std::string perception = text;
  if (ballDistance >= 0) {
    std::snprintf(text, sizeof text, "(See (B (pol %.4f 0 0)))", ballDistance);
    perception += text;
  }
  return perception;
}

/// A team message of `team` heard at game time `gameTime` from `direction` (degrees, or
/// "self").
inline std::string Hear(const std::string& team, float gameTime, const std::string& direction,
                        const std::string& message) {
  char text[128];
  std::snprintf(text, sizeof text, "(hear %s %.2f %s %s)", team.c_str(), gameTime, direction.c_str(),
                message.c_str());
  return text;
}

/// A cost message heard after a valid cost of 300: taken, or skipped for want of a whole
/// cost, by the rule every build's hearing shares.
struct HeardCostCase {
  const char* message;
  float cost;       // the heard cost after it
  float direction;  // and the direction it came from, degrees

  /// The valid cost heard from 10 degrees, then the message from 20 degrees, the ball
  /// 2 m ahead: each perception to be followed by UpdateTeaMInfos.
  std::vector<std::string> Perceptions(const std::string& team) const {
    return {PlayOn(1, 1.0f, 2, Hear(team, 1.0f, "10.00", "`1300")),
            PlayOn(3, 1.04f, 2, Hear(team, 1.04f, "20.00", message))};
  }
};
inline const HeardCostCase kHeardCostCases[] = {
    {"`1", 300, 10},      {"`1x", 300, 10}, {"`1-5", 300, 10}, {"`112abc", 300, 10}, {"`1nan", 300, 10},
    {"`2100", 300, 10},   {"`", 300, 10},   {"`1inf", std::numeric_limits<float>::infinity(), 20},
    {"`1250", 250, 20},
};
