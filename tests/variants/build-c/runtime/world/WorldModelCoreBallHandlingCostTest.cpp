/*
 * Checks that the cost of handling the ball follows its measured distance, not the player's place
 * on the field.
 */
#include "runtime/world/WorldModelCore.h"

#include <gtest/gtest.h>

namespace {

void PlaceMe(WorldModelCore& wm, Vector3D position) {
  wm.players[wm.myId - TEAMMATE_1].globalPosition = position;
}

}  // namespace

TEST(BuildCBallHandlingCost, IsTheBallDistanceWhereverThePlayerStands) {
  WorldModelCore wm(nullptr);
  wm.ball.localPolar = {3, 10, -20};
  // From {0.5, 0, 0.5} this point is about 0.71 away, so a cost of 3 can come only from
  // localPolar.
  wm.ball.globalPosition = {1, 0, 0};
  const struct {
    const char* name;
    Vector3D me;
  } cases[] = {{"behind the ball", {0.5f, 0, 0.5f}},
               {"level with it", {1, 0, 0.5f}},
               {"beyond it", {2, 0, 0.5f}},
               {"position unknown", UnknownVector3D}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceMe(wm, c.me);
    EXPECT_FLOAT_EQ(3, wm.BallHandlingCost());
  }
}

TEST(BuildCBallHandlingCost, BallNeverSeenCostsInfinity) {
  WorldModelCore wm(nullptr);
  EXPECT_EQ(UnknownFloat, wm.BallHandlingCost());
}
