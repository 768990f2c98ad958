#include "tests/runtime/geometry/StaticInitProbe.h"

// Copied during the static initialisation of this translation unit, which may run
// before or after that of the one defining the markers: constexpr makes both orders safe.
const Vector3D StaticInitProbe::unknownAtStart = UnknownVector3D;
const float StaticInitProbe::unknownFloatAtStart = UnknownFloat;
const int StaticInitProbe::unknownIntegerAtStart = UnknownInteger;
