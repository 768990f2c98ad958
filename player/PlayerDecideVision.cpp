#include "player/Player.h"

namespace {

// The head turns at this rate (rad/s) toward an object more than DEAD_BAND_DEG off its
// pan angle; the sweep of an unseen object is the widest one.
constexpr float FOLLOW_SPEED = 4;
constexpr float DEAD_BAND_DEG = 5;
constexpr float SWEEP_SPEED = 4;
constexpr float SWEEP_CENTRE_DEG = 0;
constexpr float SWEEP_HALF_RANGE_DEG = 115;

}  // namespace

void Player::DecideVision(const VisionObject& object) {
  const WorldModel& wm = WM();
  if (object >= 0 && object < INVALID_OBJECT && wm.IsSeen(*wm.objects[static_cast<std::size_t>(object)])) {
    const float pan = wm.JointAngle(NaoBot::NAO_NECK_TORSO);
    const float e = wm.LocalPolar(object).theta - pan;
    const float speed = e > DEAD_BAND_DEG ? FOLLOW_SPEED : e < -DEAD_BAND_DEG ? -FOLLOW_SPEED : 0;
    SetJointVelocity(NaoBot::NAO_NECK_TORSO, speed, 0);
    return;
  }
  Turnhead(SWEEP_SPEED, SWEEP_CENTRE_DEG, SWEEP_HALF_RANGE_DEG);
}
