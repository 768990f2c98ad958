#include "player/BasePlayer.h"

// TODO: the skills replace this file. Until they come, only what Think's kick test
// needs is here: the trajectory is requested without its poses and without waiting,
// which is safe because nothing sets the kick-test run mode.
void BasePlayer::RunTrajectoryOnce(TBActionType type, float gain, bool /*wait*/) {
  TrajectoryAction::gain = gain;
  SetAction(ActionTypeBase(type, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
}
