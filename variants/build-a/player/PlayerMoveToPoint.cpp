#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "runtime/logging/Logger.h"

#include <cmath>

namespace {

// A field player's walk to its place: beyond this distance it walks, within it faces
// the ball (metres); gains in percent; turn limits in degrees, start and stop.
constexpr double PLACE_WALK_GAIN = 50;
constexpr float PLACE_NEAR_M = 2;
constexpr double PLACE_TURN_GAIN = 20;
constexpr float PLACE_TURN_START_DEG = 20;
constexpr float PLACE_TURN_STOP_DEG = 10;
constexpr float BALL_TURN_START_DEG = 15;
constexpr float BALL_TURN_STOP_DEG = 8;

bool IsFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const PolarVector2D& v) { return std::isfinite(v.distance) && std::isfinite(v.angle); }

}  // namespace

bool Player::MoveTo(const Vector2D& point, float headingDeg, float radius) {
  DecideVision(INVALID_OBJECT);
  const WorldModel& wm = WM();
  const Vector3D own = wm.OwnPosition();
  const Vector3D heading = wm.OwnHeading();
  // Before the first fix (or toward a point the formation does not have) there is no
  // way to go: stand rather than walk backward or turn for ever.
  if (!IsFinite(own) || !IsFinite(heading) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
    StopAction();
    return false;
  }
  // The distance includes the own height: with the camera 0.5 m up, a radius of 1 m
  // means about 0.87 m on the ground.
  const Vector3D v(point.x - own.x, point.y - own.y, 0 - own.z);
  const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);

  if (distance > radius) {
    const PolarVector2D target = FindLocalSafeTarget(point);
    MessageComposer(12) << "moving toward safe target " << "pol( " << target.distance << ", " << target.angle
                        << " )" << " globally: " << point.x << " " << point.y;
    WalkToward(target);
    return false;
  }

  MessageComposer(12) << "we are here, just let adjust direction ";
  const auto facing = static_cast<float>(std::atan2(heading.y, heading.x) * RAD_TO_DEG);
  // A heading to the left (positive error) needs the counter-clockwise turn: TurnRight
  // reversed, as on the way.
  if (!TurnOrStand(TurnNeeded(PolarVector2D(0, headingDeg - facing), 0.1f, false))) return false;
  MessageComposer(12) << "I reached target : " << point.x << " " << point.y;
  return true;
}

bool Player::MoveTo(const Vector2D& point) {
  const WorldModel& wm = WM();
  const PolarVector2D target = FindLocalSafeTarget(point);
  const float ballBearing = wm.LocalPolar(BALL).theta;
  MessageComposer(22) << "Delta angle to ball : " << ballBearing;
  MessageComposer(22) << "Distance to Target  : " << target.distance;
  MessageComposer(22) << "Delta angle \t\t  : " << target.angle;
  if (!IsFinite(target)) {
    StopAction();
    return false;
  }

  if (target.distance > PLACE_NEAR_M) {
    if (turning && std::fabs(target.angle) < PLACE_TURN_STOP_DEG) turning = false;
    if (std::fabs(target.angle) > PLACE_TURN_START_DEG || turning) {
      RequestTrajectory(TrajectoryType::TURN_RIGHT, PLACE_TURN_GAIN, target.angle < 0);
      turning = true;
      return false;
    }
    RequestTrajectory(TrajectoryType::WALK, PLACE_WALK_GAIN, true);
    return false;
  }

  // At the place: face the ball, which a ball never seen does not allow.
  if (!std::isfinite(ballBearing)) {
    StopAction();
    return false;
  }
  if (turning && std::fabs(ballBearing) < BALL_TURN_STOP_DEG) {
    turning = false;
    return TurnOrStand(0);
  }
  if (std::fabs(ballBearing) > BALL_TURN_START_DEG || turning) {
    RequestTrajectory(TrajectoryType::TURN_RIGHT, PLACE_TURN_GAIN, ballBearing < 0);
    turning = true;
    return false;
  }
  return true;
}
