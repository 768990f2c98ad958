#pragma once

#include "player/Player.h"
#include "support/SyntheticView.h"
#include "support/TestPlayer.h"

#include <cstdio>
#include <string>
#include <vector>

/// Build A's player driven by hand (see TestPlayer), with its skills' memory in reach
/// and the request it made last, with the gain it was made at.
class BuildAPlayer : public TestPlayer {
 public:
  explicit BuildAPlayer(const std::string& formations = "") : TestPlayer("Kestrelvane-Vendrik", formations) {
    Feed("(GS (unum 1) (team left))");
  }

  struct Request {
    int type = -1;  // -1: none pending
    int forward = 1;
    double gain = -1;
  };
  /// The request waiting for the action thread, and none after it.
  Request TakeRequest() {
    const Request request{pendingAction.systemId == -1 ? -1 : pendingAction.type, pendingAction.forward, pendingGain_};
    TakePending();
    return request;
  }

  using Player::dribleTurns;
  using Player::OwnIndex;
  using Player::shootTurns;
  using Player::turnDirection;
  using Player::turning;
};

// Trajectory types of the action-name table.
constexpr int WALK = 0;
constexpr int TURN_RIGHT = 1;
constexpr int UTURN_RIGHT = 2;
constexpr int KICK_LEFT = 4;
constexpr int KICK_RIGHT = 5;
constexpr int STAND_BACK = 8;
constexpr int STAND_FRONT = 9;
constexpr int IDLE = 11;
constexpr int FALL_RIGHT = 15;
constexpr int FALL_LEFT = 16;

/// A perception of the robot at `pose` at server time `time` in play mode `mode`: both
/// opponent posts (a two-landmark fix at height 0.5, exact for a level camera at 0.5 m)
/// unless `landmarks` says otherwise, and the given items.
inline std::string SceneAt(const TruePose& pose, double time, const std::vector<std::string>& items = {},
                           const std::string& mode = "PlayOn",
                           const std::vector<std::string>& landmarks = {"G1R", "G2R"}) {
  const SyntheticView view(pose);
  std::vector<std::string> seen;
  for (const std::string& landmark : landmarks) seen.push_back(view.Landmark(landmark));
  seen.insert(seen.end(), items.begin(), items.end());
  char state[96];
  std::snprintf(state, sizeof state, "(GS (t %.2f) (pm %s))", time - 10, mode.c_str());
  const std::string message = view.Message(time, seen);
  // The game state after the time, before the joints and the vision.
  const std::size_t afterTime = message.find(')', message.find(')') + 1) + 1;
  return message.substr(0, afterTime) + state + message.substr(afterTime);
}

/// A level camera at 0.5 m at (x, y), turned `headingDeg` from the opponent goal.
inline TruePose Standing(float x, float y, float headingDeg) {
  TruePose pose;
  pose.camera = Vector3D(x, y, 0.5f);
  pose.headingDeg = headingDeg;
  return pose;
}
