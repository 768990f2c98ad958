/*
 * Plays the back and then the front stand-up motion on each call, with a wait after each, once
 * GetUpIfNeeded has run.
 */
#include "player/Player.h"

#include "player/TrajectoryType.h"

namespace {

constexpr double STAND_UP_GAIN = 15;

}  // namespace

// Build A's test of the stand-up motions, which nothing calls.
void Player::TestPlay() {
  // The increment at the end keeps the next call from beaming and posing again.
  if (cycleNo == 0) {
    Beam(-0.26f, -2.5f, 0);
    WaitServerTime(1);
    TrajectoryAction::gain = 10;
    GotoState(TrajectoryAction(TrajectoryType::IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
  }
  GetUpIfNeeded();
  RunTrajectoryOnce(static_cast<TBActionType>(TrajectoryType::STAND_BACK), STAND_UP_GAIN, true);
  WaitServerTime(2);
  RunTrajectoryOnce(static_cast<TBActionType>(TrajectoryType::STAND_FRONT), STAND_UP_GAIN, true);
  WaitServerTime(2);
  ++cycleNo;
}
