#include "player/Player.h"

#include <cmath>

namespace {

// Neck pan speed while following or sweeping, and the error it tolerates: degrees.
constexpr float PAN_SPEED = 3;
constexpr float FOLLOW_TOLERANCE_DEG = 5;
// A ball lost for longer is searched for with the widest sweep; seconds.
constexpr float BALL_LOST_S = 3;
constexpr float WIDE_HALF_RANGE_DEG = 115;
constexpr float NARROW_HALF_RANGE_DEG = 45;

}  // namespace

// Build A sweeps narrowly while it knows where the ball is, around the field-frame
// direction of the field centre (taken as a neck angle as it stands).
void Player::DecideVision(const VisionObject& object) {
  const WorldModel& wm = WM();
  const bool tracked = object >= 0 && object < INVALID_OBJECT;
  if (tracked && wm.IsSeen(*wm.objects[static_cast<std::size_t>(object)])) {
    const float pan = wm.JointAngle(NaoBot::NAO_NECK_TORSO);
    const float error = wm.LocalPolar(object).theta - pan;
    float speed = 0;
    if (error > FOLLOW_TOLERANCE_DEG) speed = PAN_SPEED;
    if (error < -FOLLOW_TOLERANCE_DEG) speed = -PAN_SPEED;
    SetJointVelocity(NaoBot::NAO_NECK_TORSO, speed, 0);
    return;
  }
  if (wm.CurrentTime() - wm.LastSeenTime(BALL) > BALL_LOST_S) {
    Turnhead(PAN_SPEED, 0, WIDE_HALF_RANGE_DEG);
  } else {
    Turnhead(PAN_SPEED, wm.HorizontalAngleFrom(0, 0), NARROW_HALF_RANGE_DEG);
  }
}
