#pragma once

#include "support/SyntheticView.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

/// One perception of a robot of the left team standing at `pose` in play mode
/// `playMode` (server name) at server time and game time `time`: every flag and post
/// (enough for a fix) but `unseen` (a server name), and the ball when given; with `unum`
/// also its uniform number.
inline std::string FieldScene(const TruePose& pose, double time, const std::string& playMode,
                              std::optional<Vector3D> ball = std::nullopt, int unum = 0,
                              const std::string& unseen = "") {
  const SyntheticView view(pose);
  std::vector<std::string> items;
  for (const char* landmark : {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"}) {
    if (landmark != unseen) items.push_back(view.Landmark(landmark));
  }
  if (ball) items.push_back(view.Ball(*ball));
  std::ostringstream gameState;
  gameState << "(GS (t " << time << ") (pm " << playMode << ")";
  if (unum != 0) gameState << " (unum " << unum << ")";
  // The side first: it names the landmarks of the same message.
  gameState << " (team left))";
  return gameState.str() + view.Message(time, items);
}

/// A pose at (x, y), heading `headingDeg`, camera at the Nao's standing height.
inline TruePose StandingAt(float x, float y, float headingDeg) {
  TruePose pose;
  pose.camera = Vector3D(x, y, 0.54f);
  pose.headingDeg = headingDeg;
  return pose;
}
