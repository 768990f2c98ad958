#include "player/Player.h"

#include "motion/ActionTypeBase.h"
#include "runtime/logging/Logger.h"

#include <cmath>

namespace {

// Two sightings farther apart than this tell nothing about the ball's speed: the
// goalie was diving, the ball was out of view.
constexpr float MAX_SIGHTING_GAP_S = 0.2f;
// A path this close to parallel with the goalie's line (the cosine of its angle to the
// line's normal) crosses it kilometres away, if at all. The cosine of a sideways path
// is never exactly 0: its angle comes from two sightings in floats, and even 90 degrees
// in radians leaves about 6e-17.
constexpr double PARALLEL_COS = 1e-4;

}  // namespace

void Player::DecideStrategy() {
  const float ballX = WM().GlobalPosition(BALL).x;
  // Defending in our third, attacking in theirs, and the middle one between.
  const int formation = ballX < -3 ? 3 : ballX > 3 ? 4 : 2;
  formations.setFormation(FormationT{formation});
}

float Player::BallDestinationYToGoal() {
  const WorldModel& wm = WM();
  const float halfGoal = 0.5f * WorldModelCore::GOAL_WIDTH;
  float result = halfGoal + 1;
  const PolarVector3D ball = wm.LocalPolar(BALL);
  const float r = ball.Length2D();
  const float theta = ball.theta;
  const double px = r * std::cos(theta * DEG_TO_RAD);
  const double py = r * std::sin(theta * DEG_TO_RAD);

  // Position and velocity move on only with a new sighting: between sightings the ball
  // is where it was last seen, and that says nothing about its speed.
  const float sighting = wm.LastSeenTime(BALL);
  bool fresh = false;
  if (!ballTracked_) {
    ballTracked_ = true;
    lastPos = PolarVector2D(r, theta);
    vel = PolarVector2D(0, 0);
    lastBallSighting_ = sighting;
  } else if (sighting != lastBallSighting_) {
    fresh = true;
    if (sighting - lastBallSighting_ <= MAX_SIGHTING_GAP_S) {
      const double dx = px - lastPos.distance * std::cos(lastPos.angle * DEG_TO_RAD);
      const double dy = py - lastPos.distance * std::sin(lastPos.angle * DEG_TO_RAD);
      vel = PolarVector2D(static_cast<float>(std::hypot(dx, dy)), static_cast<float>(std::atan2(dy, dx) * RAD_TO_DEG));
    } else {
      vel = PolarVector2D(0, 0);
    }
    lastBallSighting_ = sighting;
  }
  MessageComposer(12) << "Ball pos: " << "pol( " << r << ", " << theta << " )";
  MessageComposer(12) << "Ball vel: " << "pol( " << vel.distance << ", " << vel.angle << " )";

  double side = 90;
  if (fresh && vel.distance > 0.1f && r < 4) {
    const double a = vel.angle * DEG_TO_RAD;
    const double towardGoalie = std::cos((180 - vel.angle) * DEG_TO_RAD);
    // Along the ball's path to the line x = 0 through the goalie; only a path that
    // comes nearer crosses it ahead of the ball.
    const double along =
        std::fabs(towardGoalie) >= PARALLEL_COS ? r * std::cos(theta * DEG_TO_RAD) / towardGoalie : 0;
    if (along > 0) {
      MessageComposer(11) << "ball kicked!";
      const double qx = px + along * std::cos(a);
      const double qy = py + along * std::sin(a);
      result = static_cast<float>(std::hypot(qx, qy));
      side = std::atan2(qy, qx) * RAD_TO_DEG;
    }
  }
  if (fresh) lastPos = PolarVector2D(r, theta);
  if (result < halfGoal) {
    MessageComposer(11) << "ball is approaching to y = " << result;
  } else {
    MessageComposer(11) << "cross point is at y = " << result;
  }
  return side > 0 ? -result : result;
}

// ---- Pieces of play shared by the builds' play and goalie ---------------------------

void Player::BeamHome() {
  const Vector2D home = Home();
  // Uniform numbers beyond the formation have no home; a beam to infinity would be
  // refused by the server or put the robot nowhere.
  if (!std::isfinite(home.x) || !std::isfinite(home.y)) {
    MessageComposer(2) << "No home position to beam to";
    return;
  }
  Beam(home, 0);
}

void Player::Dive(int fall) {
  TrajectoryAction::gain = 30;
  GotoState(TrajectoryAction(fall, TrajectoryAction::TRAJ_SYSTEM_ID, 1), 5.0f);
  WaitServerTime(2.0f);
}

void Player::WaitServerTime(float seconds) {
  WorldModel& wm = WM();
  const float start = wm.CurrentTime();
  // Server time, not the wall clock: a sync-mode server runs only as fast as its
  // agents answer, and the wait must end when the agent stops, or when the clock starts
  // again lower (a new session, or the server's after a stray time far ahead), which it
  // would otherwise only catch up with much later.
  while (wm.running) {
    // One reading a turn: the perception thread moves the clock between two.
    const float elapsed = wm.CurrentTime() - start;
    if (!(elapsed >= 0 && elapsed < seconds)) return;
    wm.WaitForNewSense();
  }
}
