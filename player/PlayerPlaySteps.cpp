#include "player/Player.h"

#include "motion/ActionTypeBase.h"
#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

// Steps of play that the play and the goalie share.

void Player::WalkToStrategicPosition() { MoveTo(StrategicPosition(), 1.0f, 0); }

void Player::BeamHome() {
  const Vector2D home = Home();
  // Uniform numbers beyond the formation have no home; a beam to infinity would be
  // refused by the server or put the robot nowhere.
  if (!std::isfinite(home.x) || !std::isfinite(home.y)) {
    MessageComposer(2) << "No home position to beam to";
    return;
  }
  Beam(home, 0);
}

void Player::Dive(int fall) {
  TrajectoryAction::gain = 30;
  GotoState(TrajectoryAction(fall, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
  WaitServerTime(2.0f);
}

bool Player::TurnBodyToHead(float maxPanDeg) {
  const float pan = WM().body.joints[NaoBot::NAO_NECK_TORSO].Axis(Body::FIRST_AXIS);
  if (!(std::fabs(pan) > maxPanDeg)) return false;
  RequestTrajectory(TrajectoryType::TURN_RIGHT, 30, pan < 0);
  return true;
}

void Player::DribbleByPost(VisionObject post, float bearingOffsetDeg, float kickDistance) {
  const WorldModel& wm = WM();
  const BaseObject& target = *wm.objects[post];
  DribleTo(PolarVector2D(target.localPolar.Length2D(), target.localPolar.theta + bearingOffsetDeg), kickDistance,
           wm.IsSeen(target));
}

void Player::WaitServerTime(float seconds) {
  WorldModel& wm = WM();
  const float start = wm.currentTime;
  // Server time, not the wall clock: a sync-mode server runs only as fast as its
  // agents answer, and the wait must end when the agent stops.
  while (wm.running && wm.currentTime - start < seconds) wm.WaitForNewSense();
}
