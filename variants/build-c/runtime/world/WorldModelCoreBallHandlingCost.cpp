#include "runtime/world/WorldModelCore.h"

// Build C: the camera distance to the ball alone. The election compares the same plain
// distance, so what a build-C player announces is what its team-mates measure against.
float WorldModelCore::BallHandlingCost() const { return LocalPolar(BALL).distance; }
