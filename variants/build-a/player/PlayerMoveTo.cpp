#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <algorithm>
#include <cmath>

namespace {

// A turn on the spot starts beyond this bearing and, once started, goes on until the
// bearing falls below the stop limit: degrees.
constexpr float START_DEG = 30;
constexpr float STOP_DEG = 12;
// With backward walking a target behind is faced with the back: a turn starts only
// between the start limit and this, and ends when the back faces the target.
constexpr float BACK_START_DEG = 150;
constexpr float BACK_STOP_DEG = 168;

// Walking: gains in percent, the pose at arrival within degrees.
constexpr double TURN_GAIN = 35;
constexpr double WALK_GAIN = 50;
constexpr double POSE_GAIN = 10;
constexpr float POSE_TOLERANCE_DEG = 5;

// Degrees of a turn as a whole number, toward zero. A bearing made of a malformed
// sighting (any finite angle is read) may lie beyond every int, where the conversion is
// undefined; a turn is only ever used by its sign, and no true bearing passes a circle.
int Truncated(float degrees) {
  constexpr float WHOLE_TURN_DEG = 360;
  return static_cast<int>(std::clamp(degrees, -WHOLE_TURN_DEG, WHOLE_TURN_DEG));
}

}  // namespace

int Player::TurnNeeded(PolarVector2D target, float /*factor*/, bool backwardAllowed) {
  const float angle = target.angle;
  // A bearing that is no number has nothing to turn to; the callers stop first.
  if (!std::isfinite(angle)) return 0;
  const float g = std::fabs(angle);
  if (!backwardAllowed) {
    if (turnDirection != 0 && g < STOP_DEG) {
      MessageComposer(11) << "stopped at turning to " << turnDirection;
      turnDirection = 0;
    }
    if (g > START_DEG || turnDirection != 0) {
      turnDirection = Truncated(angle);
      MessageComposer(11) << "turning to " << turnDirection;
      return turnDirection;
    }
    return 0;
  }

  if (g < STOP_DEG) {
    turnDirection = 0;
    MessageComposer(11) << "stopped at turning to " << turnDirection;
  } else if (g > BACK_STOP_DEG) {
    turnDirection = 0;
    MessageComposer(11) << "stopped at backward turning to " << turnDirection;
  }
  if (turnDirection != 0 || (g > START_DEG && g < BACK_START_DEG)) {
    if (g < 90) {
      turnDirection = Truncated(angle);
      MessageComposer(11) << "turning to " << turnDirection;
    } else {
      turnDirection = Truncated(angle >= 0 ? angle - 180 : angle + 180);
      MessageComposer(11) << "turning backward to " << turnDirection;
    }
    return turnDirection;
  }
  return 0;
}

bool Player::MoveTo(VisionObject object, float reach) {
  DecideVision(object);
  const WorldModel& wm = WM();
  // An object never seen (or none at all) has no place to walk to.
  const bool tracked = object >= 0 && object < INVALID_OBJECT;
  const PolarVector3D polar = tracked ? wm.LocalPolar(object) : UnknownPolarVector3D;
  const PolarVector2D target(polar.Length2D(), polar.theta);
  if (!std::isfinite(polar.distance) || !std::isfinite(target.distance) || !std::isfinite(target.angle)) {
    StopAction();
    return false;
  }

  if (polar.distance > reach) {
    MessageComposer(12) << "moving toward safe target " << "pol( " << target.distance << ", " << target.angle << " )";
    WalkToward(target);
    return false;
  }

  MessageComposer(12) << "we are here, just let adjust direction ";
  // The same turn as on the way: toward the object, not away from it.
  if (!TurnOrStand(TurnNeeded(target, 0, true))) return false;
  MessageComposer(12) << "I reached target ";
  return true;
}

void Player::WalkToward(const PolarVector2D& target) {
  const int turn = TurnNeeded(target, 0.1f, true);
  if (turn != 0) {
    // TurnRight played forward turns clockwise, toward a negative bearing.
    RequestTrajectory(TrajectoryType::TURN_RIGHT, TURN_GAIN, turn < 0);
    MessageComposer(12) << "I need to turn to " << turn;
    return;
  }
  RequestTrajectory(TrajectoryType::WALK, WALK_GAIN, std::fabs(target.angle) < 90);
  MessageComposer(12) << "I need to Walk for distance " << target.distance;
}

bool Player::TurnOrStand(int turn) {
  if (turn != 0) {
    RequestTrajectory(TrajectoryType::TURN_RIGHT, TURN_GAIN, turn < 0);
    MessageComposer(12) << "I need to turn (left = " << turn << " )";
    return false;
  }
  TrajectoryAction::gain = POSE_GAIN;
  GotoState(TrajectoryAction(TrajectoryType::IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), POSE_TOLERANCE_DEG);
  return true;
}
