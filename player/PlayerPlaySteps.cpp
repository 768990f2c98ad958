#include "player/Player.h"

#include "motion/ActionTypeBase.h"
#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

// Steps of build B's and build C's play and goalie.

namespace {

// Our side goes for the ball: KickOff, PlayOn, KickIn, CornerKick, GoalKick and
// FreeKick of ours, and an offside of theirs.
constexpr unsigned ELECTION_MODES = 0x855a;

}  // namespace

bool Player::IsElectionMode(int playMode) {
  return playMode >= 0 && playMode <= OFFSIDE_THEM && ((ELECTION_MODES >> playMode) & 1u) != 0;
}

bool Player::BeamHomeOnEntry(int playMode) {
  if (playMode != BEFORE_KICK_OFF && playMode != GOAL_SCORED_US && playMode != GOAL_SCORED_THEM) return false;
  if (playMode == lastPlayMode) return true;
  if (playMode == BEFORE_KICK_OFF) formations.setPlayerInFormation(OwnIndex());
  TrajectoryAction::gain = 10;
  GotoState(TrajectoryAction(TrajectoryType::IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
  BeamHome();
  return true;
}

bool Player::WalkToStrategicPosition() { return MoveTo(StrategicPosition(), 1.0f, 0); }

void Player::TakeStrategicPositionFacingHead(float maxPanDeg) {
  // The head stays on its object while the walk turns the body toward the place. Turning
  // the body back to the head whenever the two lay further apart undid the walk's turn:
  // in matches the second field role spun back and forth on the spot for a sixth of the
  // play, a goalie for most of one match, whenever its place lay well off the object. So
  // the body follows the head only once the player stands at its place.
  if (atStrategicPosition_ && TurnBodyToHead(maxPanDeg)) return;
  atStrategicPosition_ = WalkToStrategicPosition();
}

bool Player::TurnBodyToHead(float maxPanDeg) {
  const float pan = WM().JointAngle(NaoBot::NAO_NECK_TORSO);
  if (!(std::fabs(pan) > maxPanDeg)) return false;
  RequestTrajectory(TrajectoryType::TURN_RIGHT, 30, pan < 0);
  return true;
}

void Player::DribbleByPost(VisionObject post, float bearingOffsetDeg, float kickDistance) {
  const WorldModel& wm = WM();
  const PolarVector3D target = LandmarkPolar(post);
  // The offset turns the aim from the post into the goal, but from beyond about 2 m the
  // goal looks narrower than the offset: from the centre spot, 30 degrees beside a post is
  // 4 m beside the goal, and the kicks went there. So the aim stops at the goal's middle,
  // halfway to the other post, when both posts were in the same view.
  const VisionObject other = post == GOAL_LEFT_THEM ? GOAL_RIGHT_THEM : GOAL_LEFT_THEM;
  if (wm.LastSeenTime(other) == wm.LastSeenTime(post)) {
    // Not a number when either bearing is unknown, and then the offset stands.
    const float toMiddle = std::remainder(LandmarkPolar(other).theta - target.theta, 360.0f) / 2;
    const bool sameSide = toMiddle * bearingOffsetDeg > 0;
    if (sameSide && std::fabs(toMiddle) < std::fabs(bearingOffsetDeg)) bearingOffsetDeg = toMiddle;
  }
  DribleTo(PolarVector2D(target.Length2D(), target.theta + bearingOffsetDeg), kickDistance,
           wm.IsSeen(*wm.objects[post]));
}
