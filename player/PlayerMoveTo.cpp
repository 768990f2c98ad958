#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <algorithm>
#include <cmath>

namespace {

// A turn on the spot starts beyond this many degrees plus the target's distance in
// metres, and ends below half of it.
constexpr float TURN_THRESHOLD_DEG = 21;
// A robot standing this close ahead (m, on the ground) and nearer than the target is not
// walked into. In matches four falls in five came from contact, the largest share the
// walker tipping backward as its body met the other robot and its legs stepped on. Holding
// at 0.6 m lowered the falls of a field player from 1.3 to 0.7 a minute (at 0.35 m 1.0, at
// 0.45 m 0.9, at 0.8 m 0.8). Nearer than the target only, so that the robot still steps up
// to a ball another robot stands behind.
constexpr float HOLD_M = 0.6f;
// How far off the walking direction (degrees) a robot still stands in the way: the shoulders
// of two robots meet up to about this far aside at the distances held at.
constexpr float HOLD_AHEAD_DEG = 40;
// Two robots may stand at the ball or in each other's way for long: in matches a follower
// held 18 s before an opponent that stood as still, stuck against it, the ball lying beyond
// both. Past this many seconds of holding the robot steps back for BACK_OFF_S, which frees
// the other robot; walking on instead threw the walker in three of ten time-outs.
constexpr float HOLD_TIMEOUT_S = 2;
constexpr float BACK_OFF_S = 1;
constexpr double BACK_OFF_GAIN = 35;

}  // namespace

bool Player::IsTurnNeeded(PolarVector2D target, float& angle, bool backwardAllowed) {
  // Every comparison is written so that it must hold: one with a NaN fails.
  const float h = target.distance + TURN_THRESHOLD_DEG;
  const float g = std::fabs(target.angle);
  if (!backwardAllowed || g < 90) {
    if (turning) {
      if (h * 0.5f > g) {
        angle = 0;
        turning = false;
        return false;
      }
    } else if (!(h < g)) {
      return false;
    }
    angle = target.angle;
    turning = true;
    return true;
  }
  // The target is behind: turn the back toward it.
  if (turning) {
    if (h * 0.5f > g || g > 180 - h * 0.5f) {
      angle = 0;
      turning = false;
      return false;
    }
  } else if (!(h < g) || !(g < 180 - h)) {
    return false;
  }
  turning = true;
  angle = target.angle < 0 ? target.angle + 180 : target.angle - 180;
  return true;
}

bool Player::MoveTo(const PolarVector3D& target, float reach, float finalBearingDeg, float keepRatio,
                    bool backwardAllowed) {
  // A target never seen would otherwise walk the robot backward for ever.
  if (!target.IsFinite()) {
    StopAction();
    return false;
  }
  if (targetReached) {
    // Lowered once the target leaves the widened radius; this call still answers from here.
    targetReached = reach * keepRatio > target.distance;
    if (finalBearingDeg == UnknownAngle) return true;
    const float l = target.theta - finalBearingDeg;
    float ignored = 0;
    if (!IsTurnNeeded(PolarVector2D(0, l), ignored, false)) return true;
    RequestTrajectory(TrajectoryType::TURN_RIGHT, 20, l < 0);
    MessageComposer(20) << "==================================> FINAL TURN";
    return false;
  }
  // The call that arrives still walks; true comes at the next call at the earliest.
  targetReached = reach >= target.distance;
  const float r = target.Length2D();
  const float g = std::fabs(target.theta);
  float turn = 0;
  if (IsTurnNeeded(PolarVector2D(r, target.theta), turn, backwardAllowed)) {
    RequestTrajectory(TrajectoryType::TURN_RIGHT, 25, turn < 0);
    MessageComposer(20) << "==================================> TB_TURN";
    return false;
  }
  switch (g < 90 ? HoldBeforeRobotAhead(r) : HoldStep::WALK) {
    case HoldStep::HOLD:
      StopAction();
      MessageComposer(20) << "==================================> HOLD";
      return false;
    case HoldStep::BACK_OFF:
      RequestTrajectory(TrajectoryType::WALK, BACK_OFF_GAIN, false);
      MessageComposer(20) << "==================================> BACK OFF";
      return false;
    case HoldStep::WALK:
      break;
  }
  // Near the target the walk slows with the horizontal distance.
  RequestTrajectory(TrajectoryType::WALK, target.distance > 1 ? 45.0 : 35.0 * r, g < 90);
  MessageComposer(20) << "==================================> WALK";
  return false;
}

Player::HoldStep Player::HoldBeforeRobotAhead(float targetDistance) {
  const float now = WM().CurrentTime();
  // A time ahead by more than the back-off is a session's before the server restarted.
  if (now < backOffUntil_ && backOffUntil_ - now <= BACK_OFF_S) return HoldStep::BACK_OFF;
  if (!RobotCloseAhead(std::min(HOLD_M, targetDistance), HOLD_AHEAD_DEG)) return HoldStep::WALK;
  if (hold_.Extend(now) >= HOLD_TIMEOUT_S) {
    backOffUntil_ = now + BACK_OFF_S;
    hold_.End();
    MessageComposer(20) << "hold timed out";
    return HoldStep::BACK_OFF;
  }
  return HoldStep::HOLD;
}

bool Player::MoveTo(VisionObject object, float reach, float finalBearingDeg) {
  if (object < 0 || object >= INVALID_OBJECT) {
    StopAction();
    return false;
  }
  return MoveTo(WM().LocalPolar(object), reach, finalBearingDeg, 1.2f);
}
