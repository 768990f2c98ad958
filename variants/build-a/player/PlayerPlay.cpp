#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

namespace {

// Our side goes for the ball: KickOff, PlayOn, KickIn, CornerKick, GoalKick and
// FreeKick of ours, and an offside of theirs.
constexpr unsigned ELECTION_MODES = 0x855a;

bool IsElectionMode(int playMode) {
  return playMode >= 0 && playMode <= OFFSIDE_THEM && ((ELECTION_MODES >> playMode) & 1u) != 0;
}

bool IsBeamMode(int playMode) {
  return playMode == BEFORE_KICK_OFF || playMode == GOAL_SCORED_US || playMode == GOAL_SCORED_THEM;
}

}  // namespace

// Build A plays without roles: every player, a goalie-typed one too, runs the election
// and plays the field. The follower is decided afresh in every cycle, from the heard
// costs alone.
void Player::Play() {
  GetUpIfNeeded();
  // The mode acted on is the one remembered: a mode that changes while a skill blocks
  // this call (a goal by our own kick, during a get-up) is still met next time.
  const int playMode = WM().PlayMode();
  if (IsElectionMode(playMode)) {
    UpdateTeaMInfos();
    // The plain ball distance is announced: players of every build compare it with
    // their own.
    if (AmIBallFollower()) SaySymbol(FOLLOWER_COST, WM().LocalPolar(BALL).distance);
    DecideStrategy();
    if (AmIBallFollower()) {
      DecideVision(BALL);
      if (formations.getFormation() == 3) {
        DribleTo(GOAL_LEFT_THEM, 100);
      } else {
        DribleTo(GOAL_RIGHT_THEM, 4.0f);
      }
    } else {
      DecideVision(INVALID_OBJECT);
      MoveTo(StrategicPosition());
    }
  } else if (IsBeamMode(playMode)) {
    if (playMode != lastPlayMode) {
      if (playMode == BEFORE_KICK_OFF) formations.setPlayerInFormation(OwnIndex());
      TrajectoryAction::gain = 10;
      GotoState(TrajectoryAction(TrajectoryType::IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
      BeamHome();
    }
  } else {
    MoveTo(StrategicPosition(), 0, 1.0f);
  }
  lastPlayMode = playMode;
}
