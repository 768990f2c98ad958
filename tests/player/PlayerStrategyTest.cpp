// The formation by the ball and the goalie's prediction of where a kicked ball crosses
// its lateral line.
#include "player/Player.h"

#include "support/LogCapture.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr float kNoKick = -2.05f;

// A sighting of the ball on the ground plane of the camera at server time `time`:
// horizontal distance and bearing (degrees).
std::string Ball(float time, float distance, float bearingDeg) {
  char text[160];
  std::snprintf(text, sizeof text, "(time (now %.2f))(GS (t 1.00) (pm PlayOn))(See (B (pol %.5f %.5f 0)))", time,
                distance, bearingDeg);
  return text;
}

// A sighting `displacement` m from the ball at (3, 0) straight ahead, on the side it
// comes from when it moves in direction `directionDeg` (camera frame).
std::string BallBefore(float time, float displacement, float directionDeg) {
  const double a = directionDeg * DEG_TO_RAD;
  const double x = 3 - displacement * std::cos(a), y = -displacement * std::sin(a);
  return Ball(time, static_cast<float>(std::hypot(x, y)), static_cast<float>(std::atan2(y, x) * RAD_TO_DEG));
}

}  // namespace

TEST(DecideStrategy, ChoosesTheFormationByTheBallsX) {
  TestPlayer p(kTeam);
  const struct {
    float ballX;
    int formation;
  } cases[] = {{-3, 2}, {3, 2}, {-3.01f, 3}, {3.01f, 4}, {0, 2}, {-8, 3}, {8, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ballX);
    p.WM().ball.globalPosition = Vector3D(c.ballX, 1, 0.04f);
    p.DecideStrategy();
    EXPECT_EQ(c.formation, p.formations.getFormation());
  }
}

TEST(BallDestinationYToGoal, SeesNoKickOnItsFirstCall) {
  TestPlayer p(kTeam);
  p.Feed(Ball(10.00f, 3, 0));
  EXPECT_FLOAT_EQ(kNoKick, p.BallDestinationYToGoal());
}

TEST(BallDestinationYToGoal, PredictsTheCrossingOfAnApproachingBall) {
  // 3 m straight ahead, moving at 170 degrees: it crosses the goalie's line 0.529 m to
  // its left (the negative side).
  LogCapture log({11, 12});
  TestPlayer p(kTeam);
  p.Feed(BallBefore(10.00f, 0.2f, 170));
  EXPECT_FLOAT_EQ(kNoKick, p.BallDestinationYToGoal());
  p.Feed(Ball(10.02f, 3, 0));
  EXPECT_NEAR(-3 * std::tan(10 * DEG_TO_RAD), p.BallDestinationYToGoal(), 1e-3);
  EXPECT_TRUE(log.Contains("ball kicked!"));
  EXPECT_TRUE(log.Contains("ball is approaching to y = 0.52"));
  // Coming from the other side it crosses to the right.
  TestPlayer q(kTeam);
  q.Feed(BallBefore(10.00f, 0.2f, -170));
  q.BallDestinationYToGoal();
  q.Feed(Ball(10.02f, 3, 0));
  EXPECT_NEAR(3 * std::tan(10 * DEG_TO_RAD), q.BallDestinationYToGoal(), 1e-3);
}

TEST(BallDestinationYToGoal, SeesNoKickWithoutAFreshCloseApproachingSighting) {
  const struct {
    const char* name;
    float firstTime;
    float displacement;
    float directionDeg;
    float secondTime;
  } cases[] = {
      {"receding ball", 10.00f, 0.2f, 10, 10.02f},
      {"slow ball", 10.00f, 0.09f, 170, 10.02f},
      {"sightings too far apart in time", 10.00f, 0.2f, 170, 10.22f},
      {"sideways, never nearer", 10.00f, 0.2f, 90, 10.02f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({11});
    TestPlayer p(kTeam);
    p.Feed(BallBefore(c.firstTime, c.displacement, c.directionDeg));
    p.BallDestinationYToGoal();
    p.Feed(Ball(c.secondTime, 3, 0));
    const float crossing = p.BallDestinationYToGoal();
    EXPECT_FALSE(std::fabs(crossing) < 1.05f) << crossing;
    // Not even a crossing far away: a sideways path never meets the goalie's line.
    EXPECT_FALSE(log.Contains("ball kicked!"));
  }
}

TEST(BallDestinationYToGoal, AKickIsSeenOnlyInTheCallThatBringsItsSighting) {
  TestPlayer p(kTeam);
  p.Feed(BallBefore(10.00f, 0.2f, 170));
  p.BallDestinationYToGoal();
  p.Feed(Ball(10.02f, 3, 0));
  EXPECT_LT(std::fabs(p.BallDestinationYToGoal()), 1.05f);
  // Perceptions without vision: the same sighting is no new kick.
  p.Feed("(time (now 10.04))");
  EXPECT_FLOAT_EQ(kNoKick, p.BallDestinationYToGoal());
  // After a dive the next sighting is seconds away from the last: no second dive on the
  // old velocity.
  p.Feed(Ball(12.10f, 2.8f, 0));
  EXPECT_FLOAT_EQ(kNoKick, p.BallDestinationYToGoal());
}

TEST(BallDestinationYToGoal, ABallFarAwayIsNoKick) {
  TestPlayer p(kTeam);
  p.Feed(Ball(10.00f, 4.5f, 0));
  p.BallDestinationYToGoal();
  p.Feed(Ball(10.02f, 4.2f, 0));
  EXPECT_FLOAT_EQ(kNoKick, p.BallDestinationYToGoal());
}
