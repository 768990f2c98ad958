/*
 * Sets the static gain before SetAction receives the action; forward becomes 1 or 0.
 */
#include "player/Player.h"

#include "motion/ActionTypeBase.h"

void Player::RequestTrajectory(int type, double gain, bool forward) {
  TrajectoryAction::gain = gain;
  SetAction(TrajectoryAction(type, TrajectoryAction::TRAJ_SYSTEM_ID, forward ? 1 : 0));
}
