#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

// Build C's goalie: it keeps its place and dives, and clears the ball only from inside
// its goal area, never merely because it stands beyond the ball.
void Player::GoaliePlay() {
  const WorldModel& wm = WM();
  const float sinceFix = wm.CurrentTime() - wm.LastLocalizationTime();
  // Without a recent fix the head sweeps the field for landmarks.
  DecideVision(sinceFix > 7 ? INVALID_OBJECT : BALL);
  MessageComposer(12) << "last time localized is " << sinceFix;

  const float crossing = BallDestinationYToGoal();
  const float halfGoal = 0.5f * WorldModelCore::GOAL_WIDTH;
  if (std::fabs(crossing) < halfGoal && wm.GlobalPosition(BALL).x > -8) {
    if (0.2f < crossing && crossing < halfGoal) {
      Dive(TrajectoryType::FALL_RIGHT);
    } else if (0.2f < -crossing && -crossing < halfGoal) {
      Dive(TrajectoryType::FALL_LEFT);
    }
    return;
  }

  const Vector3D me = wm.OwnPosition();
  if (wm.LocalPolar(BALL).Length2D() < 2 && me.x < -7 && std::fabs(me.y) < halfGoal) {
    MessageComposer(12) << "going to remove ball";
    DribleTo(FLAG_LEFT_THEM, 100);
    return;
  }
  // No turn of the body toward the head: the walk, with bearing term 0.
  WalkToStrategicPosition();
}
