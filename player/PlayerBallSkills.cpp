#include "player/Player.h"

#include "player/TrajectoryType.h"

#include <cmath>

namespace {

// An object unseen for longer than this (s) is searched for by circling back.
constexpr float LOST_AFTER_S = 7;
// Both opponent posts within this bearing (degrees) count as the goal ahead.
constexpr float GOAL_AHEAD_DEG = 30;
// FollowObject turns beyond this field bearing (degrees) and stops turning below the
// other.
constexpr float FOLLOW_TURN_START_DEG = 10;
constexpr float FOLLOW_TURN_END_DEG = 4;
// An obstacle: seen within this long (s; one vision message is 0.06 s), nearer than this
// (m) and within this bearing (degrees).
constexpr double OBSTACLE_SEEN_S = 0.06;
constexpr float OBSTACLE_DISTANCE = 1;
constexpr float OBSTACLE_BEARING_DEG = 10;

bool IsTracked(VisionObject object) { return object >= 0 && object < INVALID_OBJECT; }

}  // namespace

void Player::KickTo(VisionObject, VisionObject, float) {
  const int kick = WM().LocalPolar(BALL).theta > 0 ? TrajectoryType::KICK_LEFT : TrajectoryType::KICK_RIGHT;
  RunTrajectoryOnce(static_cast<TBActionType>(kick), 20, true);
}

bool Player::TurnAround(VisionObject object, float) {
  if (!IsTracked(object)) {
    StopAction();
    return false;
  }
  const WorldModel& wm = WM();
  if (wm.CurrentTime() - wm.LastSeenTime(object) > LOST_AFTER_S) {
    RequestTrajectory(TrajectoryType::U_TURN_RIGHT, 40, false);
    return false;
  }
  RequestTrajectory(TrajectoryType::U_TURN_RIGHT, 40, wm.LocalPolar(object).theta < 0);
  return std::fabs(wm.LocalPolar(GOAL_LEFT_THEM).theta) < GOAL_AHEAD_DEG &&
         std::fabs(wm.LocalPolar(GOAL_RIGHT_THEM).theta) < GOAL_AHEAD_DEG;
}

bool Player::FollowObject(const VisionObject& object, float stopDistance) {
  if (!IsTracked(object)) {
    StopAction();
    return false;
  }
  const WorldModel& wm = WM();
  const Vector3D v = wm.GlobalPosition(object) - wm.OwnPosition();
  // Unknown positions would answer "near enough".
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
    StopAction();
    return false;
  }
  const float a = static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * RAD_TO_DEG);
  if (followTurning && std::fabs(a) < FOLLOW_TURN_END_DEG) followTurning = false;
  if (std::fabs(a) > FOLLOW_TURN_START_DEG || followTurning) {
    RequestTrajectory(TrajectoryType::U_TURN_RIGHT, 40, a < 0);
    followTurning = true;
    return false;
  }
  if (PolarVector3D(v).Length2D() > stopDistance) {
    RequestTrajectory(TrajectoryType::WALK, 60, true);
    return false;
  }
  return true;
}

bool Player::ThereIsObstacle() {
  const WorldModel& wm = WM();
  // OPPONENT_11 is not looked at.
  for (int o = TEAMMATE_1; o <= OPPONENT_10; ++o) {
    const auto object = static_cast<VisionObject>(o);
    const PolarVector3D polar = wm.LocalPolar(object);
    if (wm.CurrentTime() - wm.LastSeenTime(object) < OBSTACLE_SEEN_S && polar.distance < OBSTACLE_DISTANCE &&
        std::fabs(polar.theta) < OBSTACLE_BEARING_DEG) {
      return true;
    }
  }
  return false;
}
