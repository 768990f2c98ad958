#include "player/Player.h"

#include "motion/ActionTypeBase.h"
#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

// Steps of build B's play and goalie.

void Player::WalkToStrategicPosition() { MoveTo(StrategicPosition(), 1.0f, 0); }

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
