#include "player/Player.h"

#include "player/TrajectoryType.h"

#include <cmath>

namespace {

// A target not seen for longer is searched for by circling the ball; seconds.
constexpr float TARGET_LOST_S = 5;
// The target may lie this far off the ball's bearing and still count as behind it.
constexpr float ALIGNED_DEG = 10;
// The dribble walks the ball on at this gain; kicks are played at full gain.
constexpr double BALL_WALK_GAIN = 40;
constexpr double KICK_GAIN = 100;

}  // namespace

// Build A brings the ball to a target in three phases: it turns to the ball and walks to
// it, turns to it again once there, then circles it until the target lies behind it, and
// walks it on or kicks. A circle holds the ordinary turns off until the next walk or
// alignment, so that the robot does not turn back to the ball in mid-circle.
void Player::PlayBallSkill(VisionObject target, float kickDistance, const BallSkillLimits& limits,
                           BallSkillTurns& turns) {
  const WorldModel& wm = WM();
  const PolarVector3D ball = wm.LocalPolar(BALL);
  const float d = ball.distance;
  const float a = ball.theta;
  // A ball never seen gives nothing to walk to or turn toward.
  if (!std::isfinite(d) || !std::isfinite(a) || target < 0 || target >= INVALID_OBJECT) {
    StopAction();
    return;
  }

  if (d > limits.atBallM) {
    if (turns.turning && std::fabs(a) < limits.approachStopDeg) {
      turns.turning = false;
      return;
    }
    if ((std::fabs(a) > limits.approachStartDeg || turns.turning) && !turns.TurnAroudFlag) {
      RequestTrajectory(TrajectoryType::TURN_RIGHT, limits.approachTurnGain, a < 0);
      turns.turning = true;
      return;
    }
    turns.TurnAroudFlag = false;
    RequestTrajectory(TrajectoryType::WALK, d > 1 ? limits.approachWalkGain : 30.0 * d, true);
    return;
  }

  if (turns.turning && std::fabs(a) < limits.atBallStopDeg) {
    turns.turning = false;
  } else if ((std::fabs(a) > limits.atBallStartDeg || turns.turning) && !turns.TurnAroudFlag) {
    RequestTrajectory(TrajectoryType::TURN_RIGHT, limits.atBallTurnGain, a < 0);
    turns.turning = true;
    return;
  }

  // A target never seen has an infinite bearing and counts as lost: the robot circles
  // the ball to find it.
  const PolarVector3D goal = wm.LocalPolar(target);
  const float e = goal.theta - a;
  turns.TurnAroudFlag = false;
  if (std::fabs(e) > ALIGNED_DEG || wm.CurrentTime() - wm.LastSeenTime(target) > TARGET_LOST_S) {
    RequestTrajectory(TrajectoryType::U_TURN_RIGHT, limits.circleGain, e > 0);
    turns.TurnAroudFlag = true;
    return;
  }
  if (limits.walksTheBall && goal.distance > kickDistance) {
    RequestTrajectory(TrajectoryType::WALK, BALL_WALK_GAIN, true);
    return;
  }
  const int kick = a > 0 ? TrajectoryType::KICK_LEFT : TrajectoryType::KICK_RIGHT;
  RunTrajectoryOnce(static_cast<TBActionType>(kick), KICK_GAIN, true);
}
