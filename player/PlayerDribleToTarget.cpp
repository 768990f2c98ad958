#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

namespace {

// The ball counts as at the feet within this polar distance (m) from the camera, and
// stays so up to 1.2 times it. With the head about 0.5 m up that is about 0.3 m ahead of
// the head, the radius the circling round the ball is made for, and the step in below
// takes the ball on to where the kicks meet it. Taken at 0.52 m (0.2 m ahead, where the
// kicks meet it without a step in), the robot walked the last part at the slowest gains
// and circled the ball nearer than the circling is made for; in matches played beside
// each other the two did about as well.
constexpr float BALL_REACH = 0.55f;
constexpr float BALL_KEEP_RATIO = 1.2f;
// The kicks send the ball 3 m from 0.2 to 0.22 m ahead of the head, 2.3 m from 0.14 to
// 0.18 m, 1.4 m from 0.24 m, and from 0.12 m they only push it. The robot comes 0.02 to
// 0.05 m nearer while it stops and takes the kick's pose, so it kicks from a little beyond
// the best place. Measured on the ground, as the camera's height changes with the stance.
constexpr float KICK_REACH_M = 0.22f;
// The walk that steps in. Slowed with the distance, as a walk to the ball ends, it stepped
// on the spot for 3 s to cover the last 0.1 m; from 20 on, started as the circling round
// the ball fades out, it fell in some of the changes.
constexpr float STEP_IN_GAIN = 15;
// How far the target may lie off the ball's bearing, degrees: loosely while it is seen
// and far, tightly before a kick or while it is only remembered.
constexpr float LOOSE_TOLERANCE_DEG = 30;
constexpr float TIGHT_TOLERANCE_DEG = 10;
// A duel: another robot in front of the body this near (m, on the ground) while the ball is
// at the feet. In matches half the falls came with both robots within 0.8 m of the ball, the
// follower circling the ball or walking it on into the other robot. In a duel the ball is
// kicked as soon as the target lies within DUEL_TOLERANCE_DEG of it, near the target or far:
// the falls a field player a minute went from 0.80 to 0.67 and the teams with 5 kicks from
// half to about two in three. Aligned to 70 degrees it fell and kicked about as often.
constexpr float DUEL_M = 0.5f;
constexpr float DUEL_AHEAD_DEG = 90;
constexpr float DUEL_TOLERANCE_DEG = 45;
// Another robot this near (m, on the ground) with its bearing within BLOCKED_DEG of the
// ball's stands in the kick's way. In matches a kick with another robot's head within
// 0.7 m of the ball and 45 degrees of the kick's line carried the ball 1 m in 1 s one time
// in four (one in nine from a duel straight into the other's legs), against four in five
// with none there. So the robot first circles the ball away from that robot, on the
// target's side, until the line clears it; then, while the robot stays within CLEAR_DEG,
// it kicks with the target up to DUEL_TOLERANCE_DEG off, as the circling on to the target
// would swing the line back into it. In 42 sync matches against 42 without it, a field
// player fell 0.43 times a minute against 0.56, 156 of 168 stood in nine tenths of the
// play against 137, and a team kicked 6.4 times against 5.9.
constexpr float BLOCK_M = 0.8f;
constexpr float BLOCKED_DEG = 40;
constexpr float CLEAR_DEG = 50;

// Another robot this near the ball (m, on the ground, from its last limb seen within the
// last 0.15 s) has it...
constexpr float HAS_BALL_M = 0.4f;
// ... when it is nearer to the ball than this robot by more than this margin (m), so that
// two robots about as near do not both stand back.
constexpr float NEARER_BY_M = 0.1f;
// Only a robot this near the ball (m) stands back for it: further off it still walks up.
constexpr float YIELD_WITHIN_M = 1.2f;
// A robot that keeps the ball (or lies beside it) this long (s) is taken on after all.
constexpr float YIELD_TIMEOUT_S = 3;

// The ball's distance on the ground. The camera's polar leans with the torso: walking in,
// it read up to 0.05 m long against the server's own positions, and the robot kicked the
// ball from under its feet. The fix's field positions take the lean out, so they count
// while they are fresh and known.
float BallGroundDistance(const WorldModel& wm, const PolarVector3D& ball) {
  if (Player::FixIsFresh(wm)) {
    const Vector3D v = wm.GlobalPosition(BALL) - wm.OwnPosition();
    const float onField = std::hypot(v.x, v.y);
    if (std::isfinite(onField)) return onField;
  }
  return ball.Length2D();
}

}  // namespace

void Player::DribleTo(const PolarVector2D& target, float kickDistance, bool targetSeen) {
  // The ball first, whatever is known of the target.
  const PolarVector3D ball = WM().LocalPolar(BALL);
  // Two robots at the ball threw one of them or both in half the falls of a match; the one
  // further from it stands back while the other plays it.
  if (YieldTheBall(ball)) return;
  // A ball behind is faced first and walked to forward. Walked to backward, the robot
  // arrived with its back to the ball and made its longest turn on the spot there, among
  // the robots at the ball, where most falls come; and the walk holds only before a robot
  // ahead, so a robot walking backward backed into the others unchecked.
  if (!MoveTo(ball, BALL_REACH, 0, BALL_KEEP_RATIO, false)) return;
  MessageComposer(20) << "acquired";

  // A target never seen keeps its infinite bearing: the robot circles the ball until
  // the target comes into view.
  const float d = target.angle - ball.theta;
  const float blocker = RobotNearestLine(BLOCK_M, ball.theta);
  // Not a number, failing both tests, when no robot is near.
  const float blockerOff = std::fabs(std::remainder(blocker - ball.theta, 360.0f));
  if (blockerOff < BLOCKED_DEG) {
    // An unknown target bearing circles the usual way round.
    const float targetSide = std::remainder(target.angle - blocker, 360.0f);
    CircleTheBall(!(targetSide <= 0));
    return;
  }
  const bool crowded = blockerOff < CLEAR_DEG;
  const bool duel = RobotCloseAhead(DUEL_M, DUEL_AHEAD_DEG);
  const bool far = !duel && !crowded && target.distance > kickDistance;
  const float tolerance =
      duel || crowded ? DUEL_TOLERANCE_DEG : targetSeen && far ? LOOSE_TOLERANCE_DEG : TIGHT_TOLERANCE_DEG;
  if (std::fabs(d) > tolerance) {
    CircleTheBall(d > 0);
    return;
  }
  // What is not a number fails every test above, so it would count as aligned and
  // within reach, and be kicked toward.
  if (std::isnan(d) || std::isnan(target.distance)) {
    StopAction();
    return;
  }
  if (far) {
    RequestTrajectory(TrajectoryType::WALK, 40, true);
    MessageComposer(20) << "==================================> FINAL WALK";
    return;
  }
  // A remembered ball is not kicked: just after a kick its last sighting still lies at the
  // feet while the ball rolls metres away, and the robot kicked at the air again.
  if (WM().CurrentTime() - WM().LastSeenTime(BALL) > FRESH_S) {
    StopAction();
    return;
  }
  // Kept at the feet by the wider radius, the ball may lie 0.3 to 0.4 m ahead, where the
  // U-turn circles it and no kick reaches it: in games the robot kicked at air there, again
  // and again, and from the reach itself the ball went only 1.2 to 1.7 m. So it steps in
  // until the kick meets the ball.
  if (BallGroundDistance(WM(), ball) > KICK_REACH_M) {
    RequestTrajectory(TrajectoryType::WALK, STEP_IN_GAIN, true);
    MessageComposer(20) << "==================================> STEP IN";
    return;
  }
  const int kick = ball.theta > 0 ? TrajectoryType::KICK_LEFT : TrajectoryType::KICK_RIGHT;
  RunTrajectoryOnce(static_cast<TBActionType>(kick), 100, true);
  MessageComposer(20) << "==================================> FINAL KICK" << (duel ? " (duel)" : "");
}

void Player::CircleTheBall(bool forward) {
  RequestTrajectory(TrajectoryType::U_TURN_RIGHT, 40, forward);
  MessageComposer(20) << "=======================================> UTURN ";
}

bool Player::BallTakenByOther(const PolarVector3D& ball) const {
  if (WM().CurrentTime() - WM().LastSeenTime(BALL) > FRESH_S) return false;
  const Vector3D b(ball);
  const float mine = std::hypot(b.x, b.y);
  if (!(mine < YIELD_WITHIN_M)) return false;
  return AnyRobotSeen([&](const PolarVector3D& polar) {
    const Vector3D r(polar);
    const float theirs = std::hypot(r.x - b.x, r.y - b.y);
    return theirs < HAS_BALL_M && theirs + NEARER_BY_M < mine;
  });
}

bool Player::YieldTheBall(const PolarVector3D& ball) {
  if (!BallTakenByOther(ball)) return false;
  if (yield_.Extend(WM().CurrentTime()) >= YIELD_TIMEOUT_S) return false;
  StopAction();
  MessageComposer(20) << "==================================> YIELD";
  return true;
}
