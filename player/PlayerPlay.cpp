#include "player/Player.h"

#include "runtime/logging/Logger.h"

void Player::Play() {
  GetUpIfNeeded();
  // The mode acted on is the one remembered: a mode that changes while a skill blocks
  // this call (a goal by our own kick, during a get-up or a dive) is still met next time.
  const int playMode = WM().PlayMode();
  if (playMode > OFFSIDE_THEM) {
    WalkToStrategicPosition();
  } else if (IsElectionMode(playMode)) {
    UpdateTeaMInfos();
    // The role of the formation current at the start of the cycle.
    const PlayerT role = Role();
    if (role == GOALIE) {
      // The goalie keeps its goal: it takes no part in the election, or a goalie nearest
      // the ball would win it and every field player would stand back.
      GoaliePlay();
    } else {
      if (AmIBallFollower()) {
        MessageComposer(21) << role << " is ball follower";
        SaySymbol(FOLLOWER_COST, WM().BallHandlingCost());
      }
      DecideStrategy();
      const bool follower = AmIBallFollower();
      if (role == 2 && !follower) {
        DecideVision(GOAL_LEFT_THEM);
        TakeStrategicPositionFacingHead(45);
      } else if (role == 2) {
        DecideVision(BALL);
        DribbleByPost(GOAL_LEFT_THEM, -30, 100);
      } else if (!follower) {
        DecideVision(INVALID_OBJECT);
        WalkToStrategicPosition();
      } else {
        DecideVision(WM().CurrentTime() - WM().LastSeenTime(GOAL_LEFT_THEM) > 5 ? GOAL_LEFT_THEM : BALL);
        if (formations.getFormation() == 3) {
          DribbleByPost(GOAL_LEFT_THEM, -30, 100);
        } else {
          DribbleByPost(GOAL_RIGHT_THEM, 30, 3.0f);
        }
      }
    }
  } else if (!BeamHomeOnEntry(playMode)) {
    WalkToStrategicPosition();
  }
  lastPlayMode = playMode;
}
