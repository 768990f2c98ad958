#include "player/Player.h"

// The shot keeps its own memory. It aims its approach more finely (turns beyond 10
// degrees, until below 4), walks slower, and kicks as soon as it is aligned, however far
// the target.
void Player::ShootTo(const VisionObject& object) {
  static constexpr BallSkillLimits SHOT{0.52f, 4, 10, 20, 20, 13, 20, 20, 20, false};
  PlayBallSkill(object, 0, SHOT, shootTurns);
}
