/*
 * Checks how DynamicObject derives a velocity from timed positions and extrapolates along it.
 */
#include "runtime/world/DynamicObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The time must be set first: SetGlobalPosition is given none, and the velocity sample is stamped
// with lastSeenTime.
void SeeAt(DynamicObject& object, float time, Vector3D position) {
  object.lastSeenTime = time;
  object.SetGlobalPosition(position);
}

}  // namespace

TEST(DynamicObject, FirstSampleRecordsPositionButNoVelocity) {
  DynamicObject ball;
  SeeAt(ball, 2.0f, {1, 2, 0});
  EXPECT_FLOAT_EQ(0, ball.velocity.x);
  EXPECT_FLOAT_EQ(2.0f, ball.lastVelocityTime);
  EXPECT_FLOAT_EQ(1, ball.lastVelocityPosition.x);
  EXPECT_FLOAT_EQ(1, ball.globalPosition.x);
  EXPECT_FLOAT_EQ(1, ball.lastSeenPosition.x);
}

TEST(DynamicObject, VelocityIsSampledOnlyOverMoreThanATenthOfASecond) {
  DynamicObject ball;
  SeeAt(ball, 2.0f, {0, 0, 0});
  SeeAt(ball, 2.06f, {0.6f, 0, 0});  // too soon: stored, not sampled
  EXPECT_FLOAT_EQ(0, ball.velocity.x);
  EXPECT_FLOAT_EQ(2.0f, ball.lastVelocityTime);
  EXPECT_FLOAT_EQ(0.6f, ball.globalPosition.x);

  // Measured from the sample at 2.0, not from the skipped position at 2.06: 1 / 0.5 = 2 and -2 /
  // 0.5 = -4.
  SeeAt(ball, 2.5f, {1, -2, 0});
  EXPECT_NEAR(2, ball.velocity.x, 1e-4);
  EXPECT_NEAR(-4, ball.velocity.y, 1e-4);
  EXPECT_FLOAT_EQ(2.5f, ball.lastVelocityTime);
}

TEST(DynamicObject, PredictionMovesFromTheLastSightingAlongTheVelocity) {
  DynamicObject ball;
  SeeAt(ball, 1.0f, {0, 0, 0});
  SeeAt(ball, 2.0f, {1, 0, 0});
  // The velocity is 1 from the two sightings, so x becomes 1 + 1 * (3 - 2) = 2.
  ball.PredictNewState(3.0f);
  EXPECT_FLOAT_EQ(2, ball.globalPosition.x);
  EXPECT_FLOAT_EQ(1, ball.lastSeenPosition.x);  // prediction leaves the start point

  DynamicObject neverSeen;
  // Predicting without a sighting yields a position that is not finite, which users of
  // globalPosition must expect.
  neverSeen.PredictNewState(3.0f);
  EXPECT_FALSE(std::isfinite(neverSeen.globalPosition.x));
}
