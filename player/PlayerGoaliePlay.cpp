/*
 * Runs one keeper step: the head is aimed first, then the first case that holds picks between
 * dribbling out, diving and taking position.
 */
#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

void Player::GoaliePlay() {
  const WorldModel& wm = WM();
  const float sinceFix = wm.CurrentTime() - wm.LastLocalizationTime();
  // Looking at the far posts fixes the position again.
  DecideVision(sinceFix > 7 ? GOAL_LEFT_THEM : BALL);
  MessageComposer(12) << "last time localized is " << sinceFix;
  const float crossing = BallDestinationYToGoal();

  const Vector3D me = wm.OwnPosition();
  const Vector3D ball = wm.GlobalPosition(BALL);
  const float halfGoal = 0.5f * WorldModelCore::GOAL_WIDTH;
  if (me.x > ball.x) {
    // Beyond the ball: clear it toward the far corner before anything else.
    DribleTo(FLAG_LEFT_THEM, 100);
    return;
  }
  // A crossing that is not a number fails this test, so no dive starts from an unknown path.
  if (std::fabs(crossing) < halfGoal && ball.x > -8) {
    if (0.2f < crossing && crossing < halfGoal) {
      Dive(TrajectoryType::FALL_RIGHT);
    } else if (0.2f < -crossing && -crossing < halfGoal) {
      Dive(TrajectoryType::FALL_LEFT);
    }
    return;
  }
  if (wm.LocalPolar(BALL).Length2D() < 2 && me.x < -7 && std::fabs(me.y) < halfGoal) {
    // No target on the field is 100 m away, so an aligned ball is kicked rather than walked on.
    DribleTo(FLAG_LEFT_THEM, 100);
    return;
  }
  TakeStrategicPositionFacingHead(30);
}
