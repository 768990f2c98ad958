#include "runtime/world/WorldModelCore.h"

#include "runtime/geometry/VectorTypes.h"

#include <cmath>
#include <cstdint>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/locks.hpp>

namespace {

WorldModelCore::RotationMatrix IdentityMatrix() {
  WorldModelCore::RotationMatrix m{};
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
}

}  // namespace

WorldModelCore::WorldModelCore(ConnectionManager* link) : connection(link) {
  SetupVisionPerceptorMap(false);
  SetupPlayModeMap(false);

  const float goalLine = FIELD_LENGTH / 2;
  const float flagY = FIELD_WIDTH / 2;
  const float postY = GOAL_WIDTH / 2;
  landmarks[FLAG_RIGHT_US].SetGlobalPosition({-goalLine, -flagY, 0});
  landmarks[FLAG_RIGHT_THEM].SetGlobalPosition({goalLine, -flagY, 0});
  landmarks[FLAG_LEFT_US].SetGlobalPosition({-goalLine, flagY, 0});
  landmarks[FLAG_LEFT_THEM].SetGlobalPosition({goalLine, flagY, 0});
  landmarks[GOAL_RIGHT_US].SetGlobalPosition({-goalLine, -postY, GOAL_HEIGHT});
  landmarks[GOAL_RIGHT_THEM].SetGlobalPosition({goalLine, -postY, GOAL_HEIGHT});
  landmarks[GOAL_LEFT_US].SetGlobalPosition({-goalLine, postY, GOAL_HEIGHT});
  landmarks[GOAL_LEFT_THEM].SetGlobalPosition({goalLine, postY, GOAL_HEIGHT});

  for (int i = 0; i < static_cast<int>(landmarks.size()); ++i) objects[i] = &landmarks[i];
  objects[BALL] = &ball;
  for (int i = 0; i < static_cast<int>(players.size()); ++i) objects[TEAMMATE_1 + i] = &players[i];

  // Readers may turn vectors before the first fix; the identity keeps them finite.
  rotationMatrices.fill(IdentityMatrix());
}

void WorldModelCore::SetupPlayModeMap(bool left) {
  playModeMap["BeforeKickOff"] = BEFORE_KICK_OFF;
  playModeMap["PlayOn"] = PLAY_ON;
  playModeMap["GameOver"] = GAME_OVER;
  playModeMap["unknown"] = PLAY_MODE_UNKNOWN;

  struct SideName {
    const char* name;
    PlayModeType ifLeft;
    PlayModeType ifRight;
  };
  static const SideName sideNames[] = {
      {"KickOff_Left", KICK_OFF_US, KICK_OFF_THEM},
      {"KickOff_Right", KICK_OFF_THEM, KICK_OFF_US},
      {"KickIn_Left", KICK_IN_US, KICK_IN_THEM},
      {"KickIn_Right", KICK_IN_THEM, KICK_IN_US},
      {"corner_kick_left", CORNER_KICK_US, CORNER_KICK_THEM},
      {"corner_kick_right", CORNER_KICK_THEM, CORNER_KICK_US},
      {"goal_kick_left", GOAL_KICK_US, GOAL_KICK_THEM},
      {"goal_kick_right", GOAL_KICK_THEM, GOAL_KICK_US},
      {"offside_left", OFFSIDE_US, OFFSIDE_THEM},
      {"offside_right", OFFSIDE_THEM, OFFSIDE_US},
      {"Goal_Left", GOAL_SCORED_US, GOAL_SCORED_THEM},
      {"Goal_Right", GOAL_SCORED_THEM, GOAL_SCORED_US},
      {"free_kick_left", FREE_KICK_US, FREE_KICK_THEM},
      {"free_kick_right", FREE_KICK_THEM, FREE_KICK_US},
  };
  for (const SideName& entry : sideNames) playModeMap[entry.name] = left ? entry.ifLeft : entry.ifRight;
}

void WorldModelCore::SetupVisionPerceptorMap(bool left) {
  visionMap["B"] = BALL;
  for (int n = 1; n <= 11; ++n) {
    visionMap["PT" + std::to_string(n)] = static_cast<VisionObject>(TEAMMATE_1 + n - 1);
    visionMap["PO" + std::to_string(n)] = static_cast<VisionObject>(OPPONENT_1 + n - 1);
  }
  // The server names landmarks by world side (L = the left team's goal line, 1 = +y);
  // our names are relative to the side we play on.
  struct SideName {
    const char* name;
    VisionObject ifLeft;
    VisionObject ifRight;
  };
  static const SideName sideNames[] = {
      {"F1L", FLAG_LEFT_US, FLAG_RIGHT_THEM},   {"F1R", FLAG_LEFT_THEM, FLAG_RIGHT_US},
      {"F2L", FLAG_RIGHT_US, FLAG_LEFT_THEM},   {"F2R", FLAG_RIGHT_THEM, FLAG_LEFT_US},
      {"G1L", GOAL_LEFT_US, GOAL_RIGHT_THEM},   {"G1R", GOAL_LEFT_THEM, GOAL_RIGHT_US},
      {"G2L", GOAL_RIGHT_US, GOAL_LEFT_THEM},   {"G2R", GOAL_RIGHT_THEM, GOAL_LEFT_US},
  };
  for (const SideName& entry : sideNames) visionMap[entry.name] = left ? entry.ifLeft : entry.ifRight;
}

void WorldModelCore::Announce() {
  {
    boost::lock_guard<boost::mutex> lock(waitMutex);
    ++senseCount_;
  }
  newSense.notify_all();
}

void WorldModelCore::WaitForNewSense() {
  boost::unique_lock<boost::mutex> lock(waitMutex);
  const std::uint64_t entry = senseCount_;
  while (running && senseCount_ == entry) newSense.wait(lock);
}

std::uint64_t WorldModelCore::SenseCount() const {
  boost::lock_guard<boost::mutex> lock(waitMutex);
  return senseCount_;
}

void WorldModelCore::WaitForSenseAfter(std::uint64_t mark) {
  boost::unique_lock<boost::mutex> lock(waitMutex);
  while (senseCount_ <= mark) newSense.wait(lock);
}

bool WorldModelCore::WaitForSenseAfter(std::uint64_t mark, double timeoutS) {
  boost::unique_lock<boost::mutex> lock(waitMutex);
  return newSense.timed_wait(lock, boost::posix_time::microseconds(static_cast<std::int64_t>(timeoutS * 1e6)),
                             [&] { return senseCount_ > mark; });
}

void WorldModelCore::StopSense() {
  running = false;
  Announce();
}

void WorldModelCore::RestartClock() {
  currentTime = 0;
  timeStep = 0;
  staleTimes = 0;
  lastLocalizationTime = 0;
  // A fresh server's clock starts below the 0.05 s of the seen rule, where a last-seen
  // time of 0 passes it: only an unknown polar keeps the old sightings out.
  for (BaseObject& landmark : landmarks) {
    landmark.lastSeenTime = 0;
    landmark.localPolar = UnknownPolarVector3D;
  }
  // The motion goes too: an unseen object is predicted from its last position and
  // velocity over the time since it was seen, and a new clock makes that span
  // meaningless (it would carry the old velocity across the whole jump).
  auto restartDynamic = [](DynamicObject& object) {
    object.lastSeenTime = 0;
    object.localPolar = UnknownPolarVector3D;
    object.lastVelocityTime = 0;
    object.velocity = {0, 0, 0};
    object.lastVelocityPosition = UnknownVector3D;
    object.lastSeenPosition = UnknownVector3D;
  };
  restartDynamic(ball);
  for (PlayerObject& player : players) {
    restartDynamic(player);
    player.lastPositionUpdateTime = 0;
    for (DynamicObject& limb : player.limbs) restartDynamic(limb);
  }
  // A robot that lay when the last session ended would otherwise get up at once, standing.
  fallState = 0;
  fallReadings.Forget();
}

void WorldModelCore::UpdateFallingState() {
  const Vector3D& a = body.acceleration;
  if (std::fabs(a.z) > 30 || a.z >= 2 || std::isnan(a.z)) {
    fallState = 0;  // upright, in free fall or a spike after a beam: nothing to decide
  } else if (a.y > 8) {
    fallState = 1;
  } else if (a.y < -8) {
    fallState = 2;
  } else if (a.x < -8) {
    fallState = 3;
  } else if (a.x > 8) {
    fallState = 4;
  } else {
    fallState = 0;
  }
}

void WorldModelCore::StoreHeardMessage(const HearMessage& heard) {
  boost::lock_guard<boost::mutex> lock(mailboxMutex_);
  // The first message of a game-time instant keeps slot 0; later ones share slot 1.
  const int slot = std::fabs(heardMessages[0].time - gameTime) < 0.02 ? 1 : 0;
  heardMessages[slot] = heard;
}

bool WorldModelCore::GetNextNewHeardMessage(HearMessage& out) {
  boost::lock_guard<boost::mutex> lock(mailboxMutex_);
  for (int slot = 0; slot < 2; ++slot) {
    HearMessage& stored = heardMessages[slot];
    if (stored.message.empty()) continue;
    out = stored;
    stored.message.clear();
    return true;
  }
  return false;
}

float WorldModelCore::HorizontalAngleFrom(float x, float y) const {
  const Vector3D me = OwnPosition();
  return static_cast<float>(
      std::atan2(static_cast<double>(me.x) - x, static_cast<double>(me.y) - y) * RAD_TO_DEG + 90);
}

int WorldModelCore::FieldAreaIAm() const {
  const Vector3D me = OwnPosition();
  if (me.x < 0) return me.y < 0 ? 0 : 1;
  return me.y < 0 ? 2 : 3;
}
