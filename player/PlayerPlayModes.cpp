#include "player/Player.h"

#include "motion/ActionTypeBase.h"
#include "player/TrajectoryType.h"

// The play-mode groups that builds B and C play by.

namespace {

// Our side goes for the ball: KickOff, PlayOn, KickIn, CornerKick, GoalKick and
// FreeKick of ours, and an offside of theirs.
constexpr unsigned ELECTION_MODES = 0x855a;

}  // namespace

bool Player::IsElectionMode(int playMode) {
  return playMode >= 0 && playMode <= OFFSIDE_THEM && ((ELECTION_MODES >> playMode) & 1u) != 0;
}

bool Player::BeamHomeOnEntry(int playMode) {
  if (playMode != BEFORE_KICK_OFF && playMode != GOAL_SCORED_US && playMode != GOAL_SCORED_THEM) return false;
  if (playMode == lastPlayMode) return true;
  if (playMode == BEFORE_KICK_OFF) formations.setPlayerInFormation(OwnIndex());
  TrajectoryAction::gain = 10;
  GotoState(TrajectoryAction(TrajectoryType::IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
  BeamHome();
  return true;
}
