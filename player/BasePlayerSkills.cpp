#include "player/BasePlayer.h"

#include "player/RockBackWatch.h"

#include "runtime/logging/Logger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// How long a blocking skill waits, counted in perceptions (20 ms server cycles), so that
// a slow machine or a server in sync mode changes nothing.
constexpr std::uint64_t POSE_BOUND = 150;   // a pose is reached within 3 s
constexpr std::uint64_t START_BOUND = 50;   // a trajectory starts within 1 s of its request
constexpr std::uint64_t END_MARGIN = 50;    // and ends within its rows and 1 s more

// The trajectory action types the skills here request (the action-name table).
constexpr int TURN_RIGHT = 1;
constexpr int KICK_LEFT = 4;
constexpr int STAND_BACK = 8;
constexpr int STAND_FRONT = 9;
constexpr int ZERO = 10;
constexpr int IDLE = 11;
constexpr int STRAIGHT = 13;
constexpr int CROSS = 14;

// The poses around a trajectory are approached slowly.
constexpr float POSE_GAIN = 10;

// A body counts as steady once no gyro rate exceeded STEADY_RATE_DEG_S for STEADY_PERCEPTIONS
// perceptions running; it is waited for at most STEADY_BOUND perceptions. Standing still
// in Idle the rates read 0; the body rocks at 20 to 60 degrees a second for about half a
// second after the walk stops or a kick ends.
constexpr float STEADY_RATE_DEG_S = 10;
constexpr int STEADY_PERCEPTIONS = 5;
constexpr std::uint64_t STEADY_BOUND = 75;

// The pan is driven to the middle at (-pan / HEAD_CENTRING_DIVISOR) rad/s, as the trajectory
// player drives the head's pitch, and counts as there within HEAD_CENTRED_DEG.
// Above the server's top joint speed (about 6.1 rad/s) a command only adds overshoot.
constexpr float HEAD_CENTRING_DIVISOR = 5;
constexpr float HEAD_CENTRING_TOP_RAD_S = 6;
constexpr float HEAD_CENTRED_DEG = 5;
constexpr std::uint64_t HEAD_BOUND = 50;

// A fall counts once this many of the last FallReadings::WINDOW perceptions read fallen.
// A knock from another robot, or the landing after the server put the robot down
// elsewhere, reads as fallen for a perception or two, and a step about once a step
// cycle; a get-up started then, standing, threw the robot down (in one traced match five
// times). The fallen readings need not follow each other: a robot on its back whose legs
// still played the walk or a turn read fallen only in every third or fourth perception,
// and while five in a row were asked for it lay there 15 s. The perception thread keeps
// the readings, so a deciding thread that sees only some perceptions counts them all.
constexpr std::uint64_t FALL_CONFIRM_READINGS = 5;
// Get-ups played in a row while the robot still lies after each.
constexpr int GET_UP_ATTEMPTS = 3;
// A get-up after which this many readings in a row read fallen left the robot lying: no
// stance in between can help, the next get-up takes its own pose at once.
constexpr std::uint64_t STILL_LYING_READINGS = 3;

// The head's pan never sweeps beyond this, degrees either way.
constexpr float PAN_LIMIT_DEG = 115;

// Formations hold six players; formation 0 names the current one.
constexpr int FORMATION_PLAYERS = 6;
constexpr FormationT CURRENT_FORMATION = static_cast<FormationT>(0);

ActionTypeBase TrajectoryRequest(int type, int forward = 1) {
  return ActionTypeBase(type, TrajectoryAction::TRAJ_SYSTEM_ID, forward);
}

}  // namespace

// ---- Waiting for the action thread -------------------------------------------------------

BasePlayer::PerceptionBound::PerceptionBound(const WorldModel& world, std::uint64_t perceptions)
    : world_(world), mark_(world.SenseCount()), perceptions_(perceptions) {}

bool BasePlayer::PerceptionBound::Expired() const { return world_.SenseCount() - mark_ >= perceptions_; }

std::array<float, TrajectoryActionSystem::LINE_LENGTH> BasePlayer::PoseAngles() const {
  std::array<float, TrajectoryActionSystem::LINE_LENGTH> angles{};
  for (int i = 0; i < TrajectoryActionSystem::LINE_LENGTH; ++i) {
    angles[static_cast<std::size_t>(i)] = WM().JointAngle(TrajectoryActionSystem::IndexToJoint[i]);
  }
  return angles;
}

bool BasePlayer::RequestStarted(std::uint64_t request) const {
  // A run that started and ended between two polls shows only as finished.
  return trajectorySystem->PlayingRequest() >= request || trajectorySystem->FinishedRequest() >= request;
}

bool BasePlayer::RequestRefused(std::uint64_t request) const {
  // Asked right after the request is seen to start or end, before this thread asks for
  // anything else, so a later refusal cannot hide this one.
  return trajectorySystem->RefusedRequest() == request;
}

bool BasePlayer::RequestEnded(std::uint64_t request) const {
  return trajectorySystem->FinishedRequest() >= request || trajectorySystem->PlayingRequest() > request;
}

template <class Done>
BasePlayer::WaitResult BasePlayer::WaitPerceptions(std::uint64_t bound, Done done) {
  const PerceptionBound limit(WM(), bound);
  for (;;) {
    if (done()) return WaitResult::DONE;
    if (!WM().running) return WaitResult::STOPPED;
    if (limit.Expired()) return WaitResult::EXPIRED;
    WM().WaitForNewSense();
  }
}

// ---- Poses and trajectories ---------------------------------------------------------------

bool BasePlayer::GotoState(ActionTypeBase action, float tolerance) {
  const int system = action.systemId;
  if (system != -1 && system == TrajectoryAction::TRAJ_SYSTEM_ID) {
    MessageComposer(10) << "going to state : " << action.type;
    const std::uint64_t request = SetAction(action);
    const WaitResult result = WaitPerceptions(POSE_BOUND, [&] {
      // CompareState answers 9999 until this very request plays: a pose is never
      // judged against what played before it.
      return trajectorySystem->CompareState(PoseAngles(), request) <= tolerance;
    });
    if (result == WaitResult::EXPIRED) MessageComposer(2) << "GotoState: gave up on type " << action.type;
    StopAction();
    return result == WaitResult::DONE;
  }
  if (system != -1 && system == SBAction::ST_SYSTEM_ID) return true;
  MessageComposer(2) << "GotoState: I can not handle action system with ID " << system;
  return false;
}

void BasePlayer::RunTrajectoryOnce(TBActionType type, float gain, bool wait) {
  const int t = static_cast<int>(type);
  const bool kickOrStand = t >= KICK_LEFT && t <= STAND_FRONT;
  if (kickOrStand) {
    TrajectoryAction::gain = POSE_GAIN;
    GotoState(TrajectoryRequest(t == STAND_BACK ? STRAIGHT : IDLE), 2);
    if (!WM().running) return;
    // The pose is judged by the joints alone: reached at once after a kick, or within a
    // few cycles after the walk, it left the body rocking, and a kick that shifted the
    // weight onto one leg then tipped the robot over.
    WaitUntilSteady();
    if (!WM().running) return;
    // A robot that fell on the way to the pose lies still, and a kick played on the ground
    // only delays the get-up.
    if (t != STAND_BACK && t != STAND_FRONT && WM().GetFallState() != 0) {
      MessageComposer(10) << "RunTrajectoryOnce: fallen, no kick " << t;
      return;
    }
  }

  MessageComposer(10) << "I'm going to do " << t;
  TrajectoryAction::gain = gain;
  const std::uint64_t request = SetAction(TrajectoryRequest(t));
  WaitResult result = WaitPerceptions(START_BOUND, [&] { return RequestStarted(request); });
  if (result == WaitResult::STOPPED) return;
  if (result == WaitResult::DONE && RequestRefused(request)) {
    // Nothing played: there is no end to report and no pose to take after it.
    MessageComposer(2) << "RunTrajectoryOnce: gave up on type " << t;
    return;
  }
  if (result == WaitResult::DONE) {
    Log.log(10, std::string("action started "));
    if (wait) {
      const auto rows = static_cast<std::uint64_t>(trajectorySystem->RowCount(t));
      RockBackWatch rockBack;
      bool rockedBack = false;
      result = WaitPerceptions(rows + END_MARGIN, [&] {
        rockedBack = t == STAND_BACK && rockBack.Update(WM().Acceleration());
        return rockedBack || RequestEnded(request);
      });
      if (result == WaitResult::STOPPED) return;
      if (rockedBack) {
        // The next try starts from its own pose; the poses after this one would only
        // delay it, played lying.
        MessageComposer(10) << "RunTrajectoryOnce: rocked back onto the back, given up";
        StopAction();
        return;
      }
      if (result == WaitResult::DONE) {
        WM().WaitForNewSense();
        Log.log(10, std::string("action finished "));
        if ((t == STAND_BACK || t == STAND_FRONT) && StillLying()) {
          // The stand and the crouch after a get-up took 1 to 2 s of a robot that lay on
          // its front or back all the same, and long downs are what keeps a field player
          // from being up in nine tenths of a match.
          MessageComposer(10) << "RunTrajectoryOnce: still lying after " << t;
          StopAction();
          return;
        }
      }
    }
  }
  if (result == WaitResult::EXPIRED) {
    MessageComposer(2) << "RunTrajectoryOnce: gave up on type " << t;
    StopAction();
  }

  if (!WM().running) return;
  if (t == STAND_BACK) {
    TrajectoryAction::gain = POSE_GAIN;
    GotoState(TrajectoryRequest(ZERO), 5);
    if (!WM().running) return;
  }
  if (kickOrStand) {
    TrajectoryAction::gain = POSE_GAIN;
    GotoState(TrajectoryRequest(IDLE), 2);
    if (!WM().running) return;
    // A walk or a turn started while the body still rocked from the kick fell.
    WaitUntilSteady();
  }
}

bool BasePlayer::StillLying() const {
  const std::uint64_t mark = WM().fallReadings.Mark();
  if (mark < STILL_LYING_READINGS) return false;
  return WM().fallReadings.Since(mark - STILL_LYING_READINGS).fallen == STILL_LYING_READINGS;
}

void BasePlayer::WaitUntilSteady() {
  int steady = 0;
  WaitPerceptions(STEADY_BOUND, [&] {
    const Vector3D rate = WM().GyroRate();
    // A rate that is not a number fails the test and counts as rocking.
    const bool still = std::fabs(rate.x) < STEADY_RATE_DEG_S && std::fabs(rate.y) < STEADY_RATE_DEG_S &&
                       std::fabs(rate.z) < STEADY_RATE_DEG_S;
    steady = still ? steady + 1 : 0;
    return steady >= STEADY_PERCEPTIONS;
  });
}

void BasePlayer::CentreHead() {
  const bool fromLeft = WM().JointAngle(NaoBot::NAO_NECK_TORSO) > 0;
  // The bound counts this loop's own decisions, not perceptions: on a loaded machine a
  // deciding thread that missed most perceptions gave up with the head still 40 degrees
  // out, and the get-up from the back fails with the head there.
  for (std::uint64_t decisions = 0; decisions < HEAD_BOUND; ++decisions) {
    const float pan = WM().JointAngle(NaoBot::NAO_NECK_TORSO);
    // Once past the middle it stops: a deciding thread that falls some perceptions behind
    // the server would otherwise swing it from side to side.
    if (!std::isfinite(pan) || std::fabs(pan) <= HEAD_CENTRED_DEG || (pan > 0) != fromLeft) break;
    const float speed = std::min(std::fabs(pan) / HEAD_CENTRING_DIVISOR, HEAD_CENTRING_TOP_RAD_S);
    SetJointVelocity(NaoBot::NAO_NECK_TORSO, pan > 0 ? -speed : speed, 0);
    if (!WM().running) return;
    WM().WaitForNewSense();
  }
  if (WM().running) SetJointVelocity(NaoBot::NAO_NECK_TORSO, 0, 0);
}

void BasePlayer::GetUpIfNeeded() {
  // A get-up that leaves the robot lying is followed by the next at once. Back in the play,
  // the skills walked or turned the legs of the lying robot, which rolled it and kept its
  // fall from counting again for 1 to 2 s. Bounded, so that a robot that cannot stand up
  // where it lies (beside another robot, against a goal post) returns to the play.
  for (int attempt = 0; attempt < GET_UP_ATTEMPTS && GetUpOnce(); ++attempt) {
  }
}

bool BasePlayer::GetUpOnce() {
  const auto confirmed = [this] { return WM().fallReadings.Since(fallMark_).fallen >= FALL_CONFIRM_READINGS; };
  if (!confirmed()) {
    if (WM().GetFallState() == 0) return false;
    // Reads on while the robot reads fallen, for as many readings as a fall needs; an
    // upright reading ends the wait at once, as a step's jolt must not hold the skills up.
    // Counted in readings, not perceptions: a perception is kept before it is announced,
    // and one kept just before the wait began but announced after it made the wait end a
    // reading short, so a robot still lying after a get-up went back to the play.
    const std::uint64_t waitMark = WM().fallReadings.Mark();
    const WaitResult held = WaitPerceptions(FALL_CONFIRM_READINGS + 1, [&] {
      return confirmed() || WM().GetFallState() == 0 ||
             WM().fallReadings.Mark() - waitMark >= FALL_CONFIRM_READINGS;
    });
    if (held == WaitResult::STOPPED) return false;
    if (!confirmed()) {
      if (WM().GetFallState() == 0) MessageComposer(10) << "a jolt, not a fall: no get-up";
      return false;
    }
  }
  // The fall is the state read most; readings up to the get-up's end belong to this fall.
  const int fall = WM().fallReadings.Since(fallMark_).mostRead;
  StandUpFrom(fall);
  fallMark_ = WM().fallReadings.Mark();
  return WM().running;
}

void BasePlayer::StandUpFrom(int fall) {
  // The head sweep's last pan speed holds while the skill blocks, so the head ran to its
  // stop to one side; with the head there the get-up from the back sat up and rocked back
  // onto the back, in one game four times running.
  CentreHead();
  if (!WM().running) return;
  if (fall == 3 || fall == 4) {
    TrajectoryAction::gain = 50;
    GotoState(TrajectoryRequest(CROSS), 5);
    if (!WM().running) return;
  }
  // Read again: the cross pose may have rolled the robot over. A reading of upright now is
  // a flicker of the legs' motion, not a robot that stood up: on its back it played the
  // get-up from the front instead, which cannot lift it, for 39 s in one match.
  const int now = WM().GetFallState();
  const int standUp = (now != 0 ? now : fall) == 1 ? STAND_BACK : STAND_FRONT;
  RunTrajectoryOnce(static_cast<TBActionType>(standUp), 15, true);
}

bool BasePlayer::TurnToAngle(float angle) {
  TrajectoryAction::gain = 20;
  const std::uint64_t request = SetAction(TrajectoryRequest(TURN_RIGHT, angle > 0 ? 0 : 1));
  const WaitResult result = WaitPerceptions(START_BOUND, [&] { return RequestStarted(request); });
  if (result == WaitResult::STOPPED) return false;
  if (result == WaitResult::EXPIRED) {
    MessageComposer(2) << "TurnToAngle: gave up on type " << TURN_RIGHT;
    StopAction();
  } else if (angle > 0) {
    // One perception per degree, the angle rounded up.
    const auto perceptions = static_cast<std::uint64_t>(std::ceil(angle));
    WaitPerceptions(perceptions, [] { return false; });
    if (!WM().running) return false;
  }
  TrajectoryAction::gain = POSE_GAIN;
  return GotoState(TrajectoryRequest(IDLE), 5);
}

// ---- The head ---------------------------------------------------------------------------

void BasePlayer::Turnhead(float speed, float centre, float halfRange) {
  const float pan = WM().JointAngle(NaoBot::NAO_NECK_TORSO);
  const float step = std::fabs(speed);
  float sent = 0;
  if (direction == 0) {
    if (pan > PAN_LIMIT_DEG || pan > centre + halfRange) {
      direction = 1;
    } else {
      sent = step;
    }
  } else {
    if (pan < -PAN_LIMIT_DEG || pan < centre - halfRange) {
      direction = 0;
    } else {
      sent = -step;
    }
  }
  SetJointVelocity(NaoBot::NAO_NECK_TORSO, sent, 0);
}

// ---- The formation ------------------------------------------------------------------------

int BasePlayer::OwnIndex() const {
  const int id = WM().MyId();
  return id >= TEAMMATE_1 && id <= TEAMMATE_11 ? id - TEAMMATE_1 : id - OPPONENT_1;
}

Vector2D BasePlayer::StrategicPosition() {
  const int i = OwnIndex();
  if (i < 0 || i >= FORMATION_PLAYERS) return UnknownVector2D;
  const FormationTypeInfo formation = formations.getFormationTypeInfo(CURRENT_FORMATION);
  // The bound comes from the type record numbered like the own index, not from the
  // record of the own type.
  const PlayerTypeInfo* record = formation.getPlayerTypeInfo(i);
  const double maxX = record != nullptr ? record->getMaxX() : 0;
  const Vector3D ball = WM().GlobalPosition(BALL);
  // A ball never placed counts as the kick-off spot.
  const Vector2D at = std::isfinite(ball.x) && std::isfinite(ball.y) ? Vector2D(ball.x, ball.y) : Vector2D(0, 0);
  return formations.getStrategicPosition(i, at, maxX, false, 0.75, CURRENT_FORMATION);
}

Vector2D BasePlayer::Home() const {
  const int i = OwnIndex();
  if (i < 0 || i >= FORMATION_PLAYERS) return UnknownVector2D;
  return formations.getFormationTypeInfo(CURRENT_FORMATION).getPosHome(i);
}

PlayerT BasePlayer::Role() const {
  const int i = OwnIndex();
  if (i < 0 || i >= FORMATION_PLAYERS) return static_cast<PlayerT>(0);
  return formations.getPlayerType(i, CURRENT_FORMATION);
}

// ---- Helpers without a caller -------------------------------------------------------------

float BasePlayer::WhatAngleToTurnToPos(const Vector3D& position) {
  const Vector3D own = WM().OwnPosition();
  float angle = static_cast<float>(std::atan2(position.y - own.y, position.x - own.x) * RAD_TO_DEG);
  if (angle > 180) angle -= 360;
  if (angle < -180) angle += 360;
  return angle;
}

VisionObject BasePlayer::FindFirstObstacle(const Vector2D& from, const Vector2D& to, float width) const {
  VisionObject answer = INVALID_OBJECT;
  const Vector2D path = to - from;
  const float length = std::hypot(path.x, path.y);
  float bound = length;
  const int own = WM().MyId();
  for (int o = TEAMMATE_1; o <= OPPONENT_10; ++o) {
    if (o == own) continue;
    const Vector3D at = WM().GlobalPosition(static_cast<VisionObject>(o));
    if (IsUnknown(at)) continue;
    const Vector2D offset(at.x - from.x, at.y - from.y);
    const float along = (offset.x * path.x + offset.y * path.y) / length;
    if (!(along < width)) continue;
    const float distance = std::hypot(offset.x, offset.y);
    if (distance < bound) {
      bound = distance;
      answer = static_cast<VisionObject>(o);
    }
  }
  return answer;
}

PolarVector2D BasePlayer::FindLocalSafePointTo(VisionObject object, float radius) {
  if (object < 0 || object >= INVALID_OBJECT) return UnknownPolarVector2D;
  const Vector3D own = WM().OwnPosition();
  const Vector3D at = WM().GlobalPosition(object);
  const float dx = at.x - own.x;
  const float dy = at.y - own.y;
  const float d = std::hypot(dx, dy);
  const float a = static_cast<float>(std::atan2(dy, dx) * RAD_TO_DEG);
  return PolarVector2D(d, a - static_cast<float>(std::asin(radius / d) * RAD_TO_DEG));
}
