#pragma once

#include "runtime/geometry/VectorTypes.h"

/// Values copied from the unknown markers while statics are being constructed.
struct StaticInitProbe {
  static const Vector3D unknownAtStart;
  static const float unknownFloatAtStart;
  static const int unknownIntegerAtStart;
};
