/*
 * Dribbles by handing PlayBallSkill fixed limits and the turn memory dribleTurns.
 */
#include "player/Player.h"

void Player::DribleTo(VisionObject target, float kickDistance) {
  static constexpr BallSkillLimits DRIBBLE{0.5f, 8, 15, 35, 50, 8, 20, 20, 40, true};
  PlayBallSkill(target, kickDistance, DRIBBLE, dribleTurns);
}
