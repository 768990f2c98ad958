#pragma once

#include "runtime/world/DynamicObject.h"

#include <array>
#include <map>
#include <string>

/// A robot on the field, the agent itself included. Its five limbs are tracked one by
/// one and blended into one player position, weighted by how many were seen. Written
/// by the perception thread only (see BaseObject).
class PlayerObject : public DynamicObject {
 public:
  /// Indexes `limbs`; the names are those of the server's vision messages.
  enum Limb {
    HEAD = 0,         // "head"
    RIGHT_LOWER_ARM,  // "rlowerarm"
    LEFT_LOWER_ARM,   // "llowerarm"
    RIGHT_FOOT,       // "rfoot"
    LEFT_FOOT,        // "lfoot"
    NO_LIMB           // any other name
  };
  static constexpr int LIMB_COUNT = NO_LIMB;

  PlayerObject();

  /// Fills limbFromName on first use; later calls return at once. The world model's
  /// construction makes the first call, before any thread starts.
  static void FillLimbNameMap();
  /// The limb of a server limb name; NO_LIMB for any other name (case matters).
  static Limb GetLimbFromStr(const std::string& name);

  /// Blends a measured mean limb position (field frame) of limbsSeen limbs (1 to 5) at
  /// server time t into the player's position: the more limbs and the longer since the
  /// last update, the more the measurement counts.
  void SetPlayerPosition(const Vector3D& limbMean, int limbsSeen, float t);

  static std::map<std::string, Limb> limbFromName;

  float lastPositionUpdateTime = 0;  // t of the last SetPlayerPosition, s
  Vector3D direction{0, 0, 0};       // heading in the field frame; kept for the own player only
  std::array<DynamicObject, LIMB_COUNT> limbs;
};
