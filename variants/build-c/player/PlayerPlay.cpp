#include "player/Player.h"

// Build C's strategy: one field behaviour for every role but the goalie's. The follower
// dribbles straight at a goal post; the others hold their strategic position, turned
// until the ball's bearing is about twice the position's.
void Player::Play() {
  GetUpIfNeeded();
  const WorldModel& wm = WM();
  // The mode acted on is the one remembered: a mode that changes while a skill blocks
  // this call is still met next time.
  const int playMode = wm.PlayMode();
  if (IsElectionMode(playMode)) {
    UpdateTeaMInfos();
    if (Role() == GOALIE) {
      // The goalie keeps its goal: it empties the mailbox but does not run for follower,
      // or a goalie nearest the ball would win and every field player would stand back.
      GoaliePlay();
    } else {
      if (AmIBallFollower()) SaySymbol(FOLLOWER_COST, wm.BallHandlingCost());
      DecideStrategy();
      if (AmIBallFollower()) {
        DecideVision(wm.CurrentTime() - wm.LastSeenTime(GOAL_LEFT_THEM) > 5 ? GOAL_LEFT_THEM : BALL);
        if (formations.getFormation() == 3) {
          DribleTo(GOAL_LEFT_THEM, 100);
        } else {
          DribleTo(GOAL_RIGHT_THEM, 3.0f);
        }
      } else {
        DecideVision(INVALID_OBJECT);
        MoveTo(StrategicPosition(), 1.0f, wm.LocalPolar(BALL).theta);
      }
    }
  } else if (!BeamHomeOnEntry(playMode)) {
    // Bearing term 0: arrived, the robot turns until the position lies straight ahead.
    WalkToStrategicPosition();
  }
  lastPlayMode = playMode;
}
