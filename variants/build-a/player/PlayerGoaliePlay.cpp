#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

namespace {

// Without a fix for longer the head sweeps for landmarks; seconds.
constexpr float FIX_AGE_S = 7;

}  // namespace

// Build A's goalie, which its own play never calls. It clears the ball only from its
// goal area and by going behind the ball, which it cannot reach (the camera is higher
// than the reach), so it never kicks.
void Player::GoaliePlay() {
  const WorldModel& wm = WM();
  const float sinceFix = wm.CurrentTime() - wm.LastLocalizationTime();
  DecideVision(sinceFix > FIX_AGE_S ? INVALID_OBJECT : BALL);
  MessageComposer(12) << "last time localized is " << sinceFix;

  const float crossing = BallDestinationYToGoal();
  const float halfGoal = 0.5f * WorldModelCore::GOAL_WIDTH;
  if (std::fabs(crossing) < halfGoal && wm.GlobalPosition(BALL).x > -8) {
    if (crossing > 0.2f && crossing < halfGoal) {
      Dive(TrajectoryType::FALL_RIGHT);
    } else if (-crossing > 0.2f && -crossing < halfGoal) {
      Dive(TrajectoryType::FALL_LEFT);
    }
    return;
  }

  const Vector3D me = wm.OwnPosition();
  if (wm.LocalPolar(BALL).Length2D() < 2 && me.x < -7 && std::fabs(me.y) < halfGoal) {
    MessageComposer(12) << "going to remove ball";
    if (GoBehind(BALL, 0.2f, 0)) KickTo(GOAL_RIGHT_THEM, INVALID_OBJECT, -1);
    return;
  }
  MoveTo(StrategicPosition(), 0, 1.0f);
}
