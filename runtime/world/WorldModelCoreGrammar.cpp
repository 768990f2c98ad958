#include "runtime/world/WorldModelCore.h"

#include "runtime/geometry/VectorTypes.h"

#include "runtime/logging/Logger.h"
#include "runtime/link/ParseTree.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

// The grammar of the server's perception expressions. Every parser here reads outside
// input: a missing subtree or a short list is logged at level 1 and skipped, and no
// parser throws on what the server sends.

namespace {

constexpr int WARNING = 1;
constexpr int DETAIL = 4;
constexpr std::size_t SHOWN_BYTES = 80;
// Times behind the clock in this many perceptions in a row (a second of them) are the
// server's own, not a stray one: after a single corrupt time far ahead, every later one
// would look old, and the robot would stay blind and still for the rest of the game.
constexpr int STALE_TIMES_TO_FOLLOW = 50;

// Items the real server sends that the agent has no use for: skipped without a word,
// or they would be reported every cycle.
const std::set<std::string> unusedTopLevel = {"AgentState"};
const std::set<std::string> unusedVision = {"L", "myorien", "ballpos"};

std::string Shown(const std::string& text) {
  return text.size() <= SHOWN_BYTES ? text : text.substr(0, SHOWN_BYTES) + "...";
}

void LogMalformed(const char* expression, const std::string& what) {
  MessageComposer(WARNING) << "Malformed " << expression << " skipped: " << Shown(what);
}

// The k-th atom of an item: the key of the k-th item of its subtree.
const std::string* Atom(const ParseTree* list, std::size_t k) {
  if (list == nullptr || k >= list->items.size()) return nullptr;
  return &list->items[k].first;
}

// The C library's decimal conversion: text that is no number reads as 0.
float Number(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// The first three atoms of a list as numbers; false when there are fewer.
bool ReadVector(const ParseTree* list, Vector3D& out) {
  const std::string* x = Atom(list, 0);
  const std::string* y = Atom(list, 1);
  const std::string* z = Atom(list, 2);
  if (x == nullptr || y == nullptr || z == nullptr) return false;
  out = {Number(*x), Number(*y), Number(*z)};
  return true;
}

// A polar sighting "(pol D H V)"; false when it is short or not finite (a non-finite
// sighting would poison every position derived from it).
bool ReadPolar(const ParseTree* list, PolarVector3D& out) {
  Vector3D v;
  if (!ReadVector(list, v)) return false;
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  out = {v.x, v.y, v.z};
  return true;
}

bool ReadInteger(const std::string& text, long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// A sighting turned from the camera into the frame of the torso. The server's camera
// turns with the neck and then tilts with the head about its own sideways axis. Adding
// the tilt to the vertical angle undoes it only straight ahead: a tilted camera sees
// anything aside at another bearing and elevation (looking down 45 degrees, a post
// 20 degrees aside moves by several degrees), which put fixes a metre off. So the tilt
// is undone as the rotation it is; the neck's turn stays an addition to the bearing.
PolarVector3D FromHeadToTorso(const PolarVector3D& seen, float headPitchDeg, float neckYawDeg) {
  PolarVector3D torso = seen;
  if (headPitchDeg != 0) {
    const double theta = seen.theta * DEG_TO_RAD, phi = seen.phi * DEG_TO_RAD, pitch = headPitchDeg * DEG_TO_RAD;
    const double x = std::cos(phi) * std::cos(theta), y = std::cos(phi) * std::sin(theta);
    const double z = std::sin(phi);
    const double ahead = std::cos(pitch) * x - std::sin(pitch) * z;
    const double up = std::sin(pitch) * x + std::cos(pitch) * z;
    torso.theta = static_cast<float>(std::atan2(y, ahead) * RAD_TO_DEG);
    torso.phi = static_cast<float>(std::atan2(up, std::hypot(ahead, y)) * RAD_TO_DEG);
  }
  torso.theta += neckYawDeg;
  return torso;
}

}  // namespace

bool WorldModelCore::HandlePerception(const std::string& message) {
  visionThisCycle = false;
  if (message.empty()) return false;
  ParseTree tree;
  unsigned position = 0;
  tree.Parse(message, position);  // logs its own failure
  if (!tree.valid) return false;
  for (const ParseTree::Item& item : tree.items) {
    if (!SelectParser(item.first, item.second.get())) break;
  }
  if (visionThisCycle) UpdateGlobalPositions();
  fallReadings.Add(fallState);
  return true;
}

bool WorldModelCore::SelectParser(const std::string& key, ParseTree* item) {
  if (key == "time") return ParseTime(item);
  if (key == "GS") {
    ParseGameState(item);
  } else if (key == "Pos") {
    ParseVision(item, VISION_POS);
  } else if (key == "See") {
    ParseVision(item, VISION_SEE);
  } else if (key == "UJ") {
    ParseUniversalJointInfo(item);
  } else if (key == "HJ") {
    ParseHingeJointInfo(item);
  } else if (key == "GYR") {
    ParseGyroInfo(item);
  } else if (key == "FRP") {
    ParseForceResistanceInfo(item);
  } else if (key == "ACC") {
    ParseAccelerationInfo(item);
    UpdateFallingState();
  } else if (key == "hear") {
    ParseHearMessage(item);
  } else if (unusedTopLevel.count(key) == 0) {
    MessageComposer(WARNING) << "Unknown sense received: " << Shown(key);
  }
  return true;
}

bool WorldModelCore::ParseTime(ParseTree* item) {
  float now = 0;
  if (item != nullptr) {
    for (const ParseTree::Item& sub : item->items) {
      if (sub.first != "now") continue;
      const std::string* value = Atom(sub.second.get(), 0);
      now = value == nullptr ? 0 : Number(*value);
      // An infinite time would stop the clock for good: every later one looks old.
      if (!std::isfinite(now)) {
        LogMalformed("time", value == nullptr ? std::string() : *value);
        now = 0;
      }
    }
  }
  if (now < currentTime && ++staleTimes >= STALE_TIMES_TO_FOLLOW) {
    MessageComposer(WARNING) << "Server time " << now << " stayed behind the clock's " << currentTime << " for "
                             << staleTimes << " perceptions: the clock starts again from it";
    RestartClock();
  }
  const bool advanced = now > currentTime;
  if (advanced) {
    staleTimes = 0;
    // The server sends a force only for a foot that touches the ground.
    body.leftFootCenter = body.leftFootForce = Vector3D(0, 0, 0);
    body.rightFootCenter = body.rightFootForce = Vector3D(0, 0, 0);
    timeStep = now - currentTime;
    currentTime = now;
  }
  MessageComposer(DETAIL) << "Time: " << now;
  return advanced;
}

void WorldModelCore::ParseGameState(ParseTree* item) {
  if (item == nullptr) return;
  for (const ParseTree::Item& sub : item->items) {
    const std::string* value = Atom(sub.second.get(), 0);
    const std::string& key = sub.first;
    if (key != "t" && key != "pm" && key != "unum" && key != "team") continue;  // scores
    if (value == nullptr) {
      LogMalformed("game state", key + " without a value");
      continue;
    }
    if (key == "t") {
      gameTime = Number(*value);
    } else if (key == "pm") {
      const auto found = playModeMap.find(*value);
      if (found != playModeMap.end()) {
        playMode = found->second;
        lastUnknownPlayMode_.clear();
      } else {
        playMode = PLAY_MODE_UNKNOWN;
        // The server repeats the play mode every cycle; one line per new name.
        if (*value != lastUnknownPlayMode_) {
          MessageComposer(WARNING) << "Unknown play mode: " << Shown(*value);
          lastUnknownPlayMode_ = *value;
        }
      }
    } else if (key == "unum") {
      long number = 0;
      // Only a real uniform number may choose the own record among the players.
      if (ReadInteger(*value, number) && number >= 1 && number <= 11) {
        myId = static_cast<int>(number) + 8;
      } else {
        MessageComposer(WARNING) << "Uniform number not 1 to 11, keeping "
                                 << myId - TEAMMATE_1 + 1 << ": " << Shown(*value);
      }
    } else if (key == "team" && (*value == "left" || *value == "right")) {
      // Each connection is a new robot that the server may put on either side: a
      // reconnected robot must not keep the side of its last session.
      SetupVisionPerceptorMap(*value == "left");
      SetupPlayModeMap(*value == "left");
    }
  }
}

void WorldModelCore::ParseHingeJointInfo(ParseTree* item) {
  if (item == nullptr) return LogMalformed("HJ", "no list");
  std::string name;
  float angle = UnknownAngle;
  for (const ParseTree::Item& sub : item->items) {
    const std::string* value = Atom(sub.second.get(), 0);
    if (sub.first == "n") {
      if (value == nullptr) return LogMalformed("HJ", "n without a name");
      name = *value;
    } else if (sub.first == "ax") {
      if (value == nullptr) return LogMalformed("HJ", "ax without an angle");
      angle = Number(*value);
    }
  }
  body.SetJointInfo(name, timeStep, Body::FIRST_AXIS, angle);
}

void WorldModelCore::ParseUniversalJointInfo(ParseTree* item) {
  if (item == nullptr) return LogMalformed("UJ", "no list");
  std::string name;
  float first = UnknownAngle;
  float second = UnknownAngle;
  for (const ParseTree::Item& sub : item->items) {
    const std::string* value = Atom(sub.second.get(), 0);
    if (sub.first == "n") {
      if (value == nullptr) return LogMalformed("UJ", "n without a name");
      name = *value;
    } else if (sub.first == "ax1") {
      if (value == nullptr) return LogMalformed("UJ", "ax1 without an angle");
      first = Number(*value);
    } else if (sub.first == "ax2") {
      if (value == nullptr) return LogMalformed("UJ", "ax2 without an angle");
      second = Number(*value);
    }
  }
  body.SetJointInfo(name, timeStep, Body::FIRST_AXIS, first);
  body.SetJointInfo(name, timeStep, Body::SECOND_AXIS, second);
}

void WorldModelCore::ParseGyroInfo(ParseTree* item) {
  if (item == nullptr) return LogMalformed("GYR", "no list");
  std::string name;
  Vector3D rate = UnknownVector3D;
  for (const ParseTree::Item& sub : item->items) {
    if (sub.first == "n") {
      const std::string* value = Atom(sub.second.get(), 0);
      if (value == nullptr) return LogMalformed("GYR", "n without a name");
      name = *value;
    } else if (sub.first == "rt" && !ReadVector(sub.second.get(), rate)) {
      return LogMalformed("GYR", "rt with fewer than three numbers");
    }
  }
  body.SetGyroRate(name, rate);
}

void WorldModelCore::ParseAccelerationInfo(ParseTree* item) {
  if (item == nullptr) return LogMalformed("ACC", "no list");
  std::string name;
  Vector3D acceleration = UnknownVector3D;
  for (const ParseTree::Item& sub : item->items) {
    if (sub.first == "n") {
      const std::string* value = Atom(sub.second.get(), 0);
      if (value == nullptr) return LogMalformed("ACC", "n without a name");
      name = *value;
    } else if (sub.first == "a" && !ReadVector(sub.second.get(), acceleration)) {
      return LogMalformed("ACC", "a with fewer than three numbers");
    }
  }
  body.SetAcceleration(name, acceleration);
}

void WorldModelCore::ParseForceResistanceInfo(ParseTree* item) {
  if (item == nullptr) return LogMalformed("FRP", "no list");
  std::string name;
  Vector3D centre = UnknownVector3D;
  Vector3D force = UnknownVector3D;
  for (const ParseTree::Item& sub : item->items) {
    if (sub.first == "n") {
      const std::string* value = Atom(sub.second.get(), 0);
      if (value == nullptr) return LogMalformed("FRP", "n without a name");
      name = *value;
    } else if (sub.first == "c" && !ReadVector(sub.second.get(), centre)) {
      return LogMalformed("FRP", "c with fewer than three numbers");
    } else if (sub.first == "f" && !ReadVector(sub.second.get(), force)) {
      return LogMalformed("FRP", "f with fewer than three numbers");
    }
  }
  body.SetForceResistanceInfo(name, centre, force);
}

void WorldModelCore::ParseTouchInfo(ParseTree* item) {
  if (item == nullptr) return;
  std::string name;
  long value = 0;
  for (const ParseTree::Item& sub : item->items) {
    const std::string* atom = Atom(sub.second.get(), 0);
    if (atom == nullptr) continue;
    if (sub.first == "n") name = *atom;
    if (sub.first == "val" && !ReadInteger(*atom, value)) value = 0;
  }
  // Touch sensors are not part of this robot; the values are read and dropped.
  static_cast<void>(name);
  static_cast<void>(value);
}

void WorldModelCore::ParseHearMessage(ParseTree* item) {
  // (hear T D M) from older servers; (hear TEAM T D M) names the speaker's team first.
  const std::size_t atoms = item == nullptr ? 0 : item->items.size();
  if (atoms != 3 && atoms != 4) {
    return LogMalformed("hear", "with " + std::to_string(atoms) + " atoms, not 3 or 4");
  }
  const std::size_t first = atoms - 3;
  // An opponent's message must not take part in our ball-follower election.
  if (atoms == 4 && *Atom(item, 0) != teamName) return;
  if (playMode == BEFORE_KICK_OFF) {
    MessageComposer(WARNING)
        << "WorldModelCore::ParseHearMassage: I can not hear any thing before kick off";
    return;
  }
  const std::string& direction = *Atom(item, first + 1);
  if (direction == "self") return;
  HearMessage heard;
  heard.time = Number(*Atom(item, first));
  heard.direction = Number(direction);
  heard.message = *Atom(item, first + 2);
  StoreHeardMessage(heard);
}

void WorldModelCore::ParseVision(ParseTree* item, VisionDataType /*type*/) {
  if (item == nullptr || item->items.empty()) return;
  visionThisCycle = true;

  const bool detail = Log.isInLogLevel(DETAIL);
  // Before the first joint perception the head is taken as looking straight ahead.
  auto measured = [this](NaoBot::Joint joint) {
    const float angle = body.joints[joint].Axis(Body::FIRST_AXIS);
    return std::isfinite(angle) ? angle : 0.0f;
  };
  const float headPitch = measured(NaoBot::NAO_HEAD_NECK);
  const float neckYaw = measured(NaoBot::NAO_NECK_TORSO);
  auto compensate = [&](PolarVector3D& polar) { polar = FromHeadToTorso(polar, headPitch, neckYaw); };

  for (const ParseTree::Item& entry : item->items) {
    std::string name = entry.first;
    const ParseTree* list = entry.second.get();
    if (unusedVision.count(name) != 0) continue;
    if (name == "mypos") {
      if (!ReadVector(list, serverPosition)) LogMalformed("mypos", "fewer than three numbers");
      continue;
    }
    if (list == nullptr) {
      LogMalformed("vision item", name + " without a list");
      continue;
    }

    // Each item brings its own sighting: nothing carries over from the item before.
    PolarVector3D polar = UnknownPolarVector3D;
    bool compensated = false;
    bool skipped = false;
    int index = INVALID_OBJECT;
    for (const ParseTree::Item& sub : list->items) {
      const std::string& key = sub.first;
      const ParseTree* subList = sub.second.get();
      if (key == "team") {
        const std::string* team = Atom(subList, 0);
        name += (team != nullptr && *team == teamName) ? "T" : "O";
      } else if (key == "id") {
        const std::string* id = Atom(subList, 0);
        if (id != nullptr) name += *id;
        const auto found = visionMap.find(name);
        if (detail) MessageComposer(DETAIL) << name << " Data: ";
        if (found == visionMap.end()) {
          MessageComposer(WARNING) << "Unknown flag percept received: " << Shown(name);
          break;
        }
        index = found->second;
        // The server shows a robot its own lower arms as a player of its team and number,
        // about 0.2 m away: that is no sighting of a player.
        if (index == myId) {
          skipped = true;
          break;
        }
      } else if (key == "pol") {
        if (!ReadPolar(subList, polar)) {
          LogMalformed("vision item", name + ": pol without three finite numbers");
          skipped = true;
          break;
        }
        compensated = false;
      } else if (index >= TEAMMATE_1 && index <= OPPONENT_11) {
        const PlayerObject::Limb limb = PlayerObject::GetLimbFromStr(key);
        if (limb == PlayerObject::NO_LIMB) continue;
        if (subList == nullptr) {
          LogMalformed("vision item", name + ": " + key + " without a list");
          continue;
        }
        for (const ParseTree::Item& limbItem : subList->items) {
          if (limbItem.first != "pol") continue;
          PolarVector3D limbPolar;
          if (!ReadPolar(limbItem.second.get(), limbPolar)) {
            LogMalformed("vision item", name + ": " + key + " pol without three finite numbers");
            continue;
          }
          if (detail) MessageComposer(DETAIL) << key << " (orig)-> " << limbPolar;
          compensate(limbPolar);
          DynamicObject& record = players[index - TEAMMATE_1].limbs[limb];
          record.lastSeenTime = currentTime;
          record.localPolar = limbPolar;
          if (detail) {
            MessageComposer(DETAIL) << key << " (neck_rot)-> " << limbPolar
                                    << " Vector3D: " << Vector3D(limbPolar);
          }
          polar = limbPolar;
          compensated = true;
        }
      }
    }
    if (skipped) continue;

    if (name == "rfoot" || name == "lfoot") {
      if (!std::isfinite(polar.distance)) {
        LogMalformed("vision item", name + " without a position");
        continue;
      }
      (name == "rfoot" ? seenRightFoot : seenLeftFoot) = Vector3D(polar);
      continue;
    }
    const auto found = visionMap.find(name);
    if (found == visionMap.end()) {
      MessageComposer(WARNING) << "Unknown flag percept received: " << Shown(name);
      continue;
    }
    // Recording an object without a sighting would count it as seen at an unknown place.
    if (!std::isfinite(polar.distance)) {
      LogMalformed("vision item", name + " without a position");
      continue;
    }
    if (detail) MessageComposer(DETAIL) << name << " -> " << polar << " Vector3D: " << Vector3D(polar);
    if (!compensated) compensate(polar);
    if (detail) MessageComposer(DETAIL) << name << " (neck_rot)-> " << polar;
    BaseObject& object = *objects[found->second];
    object.lastSeenTime = currentTime;
    object.localPolar = polar;
  }
}
