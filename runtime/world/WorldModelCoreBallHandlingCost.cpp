#include "runtime/world/WorldModelCore.h"

// Build B: the camera distance to the ball, plus 2 when the player is level with or
// ahead of the ball, so that a team-mate coming from behind is preferred.
float WorldModelCore::BallHandlingCost() const {
  float cost = LocalPolar(BALL).distance;
  if (OwnPosition().x - GlobalPosition(BALL).x >= 0) cost += 2.0f;
  return cost;
}
