#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <cmath>

/// A ball kicked toward a goalie that stands at (-8.5, 0) facing the field, and what the
/// goalie must do about it. The ball is seen twice: first 0.2 m farther along a path
/// that crosses the goalie's lateral line `offset` metres to its right (negative: left),
/// then at (`ballX`, 0). The rule is one for every build whose goalie dives.
struct GoalieDiveCase {
  const char* name;
  float offset;
  float ballX;
  const char* dive;      // the type logged after "going to state : ", or none
  bool requestsNothing;  // not even a walk or a turn

  Vector3D FirstSighting() const {
    const double heading = std::atan2(offset, ballX + 8.5);  // of the path, seen from behind
    return Vector3D(static_cast<float>(ballX + 0.2 * std::cos(heading)), static_cast<float>(0.2 * std::sin(heading)),
                    0.04f);
  }
  Vector3D LastSighting() const { return Vector3D(ballX, 0, 0.04f); }
};

inline const GoalieDiveCase kGoalieDiveCases[] = {
    {"right", 0.5f, -5.5f, "15", false},
    {"left", -0.5f, -5.5f, "16", false},
    {"too near the middle", 0.1f, -5.5f, nullptr, true},
    {"ball already at the goal area", 0.5f, -8.2f, nullptr, false},
};
