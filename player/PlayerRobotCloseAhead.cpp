#include "player/Player.h"

#include <cmath>
#include <functional>
#include <limits>

bool Player::AnyRobotSeen(const std::function<bool(const PolarVector3D&)>& test) const {
  const WorldModel& wm = WM();
  for (int o = TEAMMATE_1; o <= OPPONENT_11; ++o) {
    const auto object = static_cast<VisionObject>(o);
    if (o == wm.myId || wm.CurrentTime() - wm.LastSeenTime(object) > FRESH_S) continue;
    if (test(wm.LocalPolar(object))) return true;
  }
  return false;
}

bool Player::RobotCloseAhead(float within, float aheadDeg) const {
  // The sighting is the last limb the server listed, mostly a foot below the camera:
  // its distance on the ground is what meets.
  return AnyRobotSeen([&](const PolarVector3D& polar) {
    return polar.Length2D() < within && std::fabs(polar.theta) < aheadDeg;
  });
}

float Player::RobotNearestLine(float within, float lineDeg) const {
  float nearest = std::numeric_limits<float>::quiet_NaN();
  float nearestOff = std::numeric_limits<float>::infinity();
  AnyRobotSeen([&](const PolarVector3D& polar) {
    const float off = std::fabs(std::remainder(polar.theta - lineDeg, 360.0f));
    if (polar.Length2D() < within && off < nearestOff) {
      nearestOff = off;
      nearest = polar.theta;
    }
    return false;
  });
  return nearest;
}
