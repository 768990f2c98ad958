/*
 * On cycle 0 beams to a fixed spot and idles; every cycle gets up if needed, then dribbles.
 */
#include "player/Player.h"

#include "motion/ActionTypeBase.h"
#include "player/TrajectoryType.h"

void Player::TestPlay() {
  if (cycleNo == 0) {
    Beam(-4.26f, -2.5f, 0);
    WaitServerTime(1.0f);
    TrajectoryAction::gain = 10;
    GotoState(TrajectoryAction(TrajectoryType::IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
  }
  GetUpIfNeeded();
  DribleTo(GOAL_RIGHT_THEM, 3.0f);
  ++cycleNo;
}
