// Build C's walk to a field point: arrived, the robot turns to the bearing term (the
// ball's), wherever the point itself lies.
#include "player/Player.h"

#include "support/FieldScene.h"
#include "support/LogCapture.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kWalk = 0, kTurnRight = 1;
const std::string kFinalTurn = "==================================> FINAL TURN";

// The robot at the origin, turned so that the point (0.4, 0), 0.67 m from its camera
// and so within reach 1.0, lies at bearing `pointBearingDeg`.
std::string NearThePoint(float pointBearingDeg, double time = 10) {
  return FieldScene(StandingAt(0, 0, -pointBearingDeg), time, "PlayOn");
}
const Vector2D kPoint(0.4f, 0);

}  // namespace

TEST(BuildCMoveToPoint, TurnsToTheTermWhereverThePointLies) {
  // The point at bearing 5 plays no part: a turn starts beyond 21 degrees of the term and
  // ends below 10.5.
  const struct {
    float term;
    bool arrived;
    int forward;  // of the TurnRight requested, -1 for none
  } steps[] = {
      {20.9f, true, -1},   // within 21: no turn
      {21.1f, false, 0},   // turn counter-clockwise (reversed) toward the left
      {10.6f, false, 0},   // still turning
      {10.4f, true, -1},   // below 10.5: the turn is over and the robot stands
      {-21.1f, false, 1},  // turn the other way
  };
  TestPlayer p(kTeam);
  ASSERT_TRUE(p.Feed(NearThePoint(5)));
  ASSERT_NEAR(5, PolarVector3D(p.WM().FieldToCamera(Vector3D(0.4f, 0, -0.54f))).theta, 0.02);
  EXPECT_FALSE(p.MoveTo(kPoint, 1.0f, 0));  // the call that arrives still walks
  EXPECT_EQ(kWalk, p.TakePending().type);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.term);
    const LogCapture log({10, 20});
    EXPECT_EQ(s.arrived, p.MoveTo(kPoint, 1.0f, s.term));
    const ActionTypeBase request = p.TakePending();
    // Arrived, it stands: the turn that brought it there is stopped.
    EXPECT_EQ(s.arrived, log.Contains("going to stop actions"));
    if (s.forward < 0) {
      EXPECT_EQ(ActionTypeBase::None(), request);
      EXPECT_FALSE(log.Contains(kFinalTurn));
    } else {
      EXPECT_EQ(kTurnRight, request.type);
      EXPECT_EQ(s.forward, request.forward);
      EXPECT_EQ(20, TrajectoryAction::gain);
      EXPECT_TRUE(log.Contains(kFinalTurn));
    }
  }
}

TEST(BuildCMoveToPoint, AnUnknownTermAsksForNoArrivalTurn) {
  // The term a non-follower passes: the bearing of a ball it has never seen.
  TestPlayer p(kTeam);
  ASSERT_TRUE(p.Feed(NearThePoint(30)));
  const float term = p.WM().ball.localPolar.theta;
  ASSERT_EQ(kInf, term);
  EXPECT_FALSE(p.MoveTo(kPoint, 1.0f, term));
  p.TakePending();
  // A term of 30 would turn the robot.
  EXPECT_TRUE(p.MoveTo(kPoint, 1.0f, term));
  EXPECT_EQ(ActionTypeBase::None(), p.TakePending());
}

TEST(BuildCMoveToPoint, AnUnknownPointOrOwnPositionIssuesNoWalk) {
  {
    SCOPED_TRACE("before the first fix");
    TestPlayer p(kTeam);
    ASSERT_TRUE(p.Feed("(time (now 10))(GS (t 10) (pm PlayOn))"));
    EXPECT_FALSE(p.MoveTo(kPoint, 1.0f, 0));
    EXPECT_EQ(ActionTypeBase::None(), p.TakePending());
  }
  {
    SCOPED_TRACE("unknown point");
    TestPlayer p(kTeam);
    ASSERT_TRUE(p.Feed(NearThePoint(0)));
    EXPECT_FALSE(p.MoveTo(UnknownVector2D, 1.0f, 0));
    EXPECT_EQ(ActionTypeBase::None(), p.TakePending());
  }
}
