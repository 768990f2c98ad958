// Build C's goalie: it clears the ball only from inside its goal area, dives as build
// B's goalie does, and sweeps its head when it has gone without a fix.
#include "player/Player.h"

#include "support/FieldScene.h"
#include "support/GoalieDiveCases.h"
#include "support/GoalieWithoutFix.h"
#include "support/LogCapture.h"
#include "support/SyntheticView.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr int kUTurnRight = 2, kFallLeft = 16;
constexpr float kPi = 3.14159265f;

}  // namespace

TEST(BuildCGoalie, BeyondTheBallItDoesNotClearAndTheDiveTestComesNext) {
  {
    SCOPED_TRACE("a ball at its feet, behind it along the field");
    TestPlayer p(kTeam);
    const TruePose pose = StandingAt(-6, 0, 180);
    const LogCapture log({12, 20});
    for (double time : {10.0, 10.02}) {
      ASSERT_TRUE(p.Feed(FieldScene(pose, time, "PlayOn", Vector3D(-6.2f, 0, 0.04f), 1)));
      p.GoaliePlay();
    }
    EXPECT_FALSE(log.Contains("acquired"));
    EXPECT_FALSE(log.Contains("going to remove ball"));
  }
  {
    // Facing its own goal from (-4.5, 0), the ball 3 m ahead comes back at 170 degrees
    // of its camera frame: it crosses 0.53 m to the goalie's left.
    SCOPED_TRACE("a kick toward it");
    TestPlayer p(kTeam);
    const TruePose pose = StandingAt(-4.5f, 0, 180);
    const float step = 0.15f, a = 170 * kPi / 180;
    // Camera frame (x ahead, y left) to field: x = -4.5 - cx, y = -cy.
    const float cx0 = 3 - step * std::cos(a), cy0 = -step * std::sin(a);
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10, "PlayOn", Vector3D(-4.5f - cx0, -cy0, 0.04f), 1)));
    p.GoaliePlay();
    p.TakePending();
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10.02, "PlayOn", Vector3D(-7.5f, 0, 0.04f))));
    p.GoaliePlay();
    EXPECT_EQ(kFallLeft, p.TakePending().type);
    EXPECT_EQ(30, TrajectoryAction::gain);
  }
}

TEST(BuildCGoalie, InItsGoalAreaItSaysSoAndDribblesTowardTheFarLeftFlag) {
  // Ball 0.12 m ahead; the flag lies 19 degrees to the left, beyond the 10 degrees of
  // kick distance 100: the second cycle turns around the ball toward it.
  TestPlayer p(kTeam);
  const TruePose pose = StandingAt(-8, 0, 0);
  const LogCapture log({12, 20});
  ASSERT_TRUE(p.Feed(FieldScene(pose, 10, "PlayOn", Vector3D(-7.88f, 0, 0.04f), 1)));
  p.GoaliePlay();
  EXPECT_TRUE(log.Contains("going to remove ball"));
  ASSERT_TRUE(p.Feed(FieldScene(pose, 10.02, "PlayOn", Vector3D(-7.88f, 0, 0.04f))));
  p.GoaliePlay();
  EXPECT_TRUE(log.Contains("acquired"));
  const ActionTypeBase request = p.TakePending();
  EXPECT_EQ(kUTurnRight, request.type);
  EXPECT_EQ(1, request.forward);
  EXPECT_EQ(40, TrajectoryAction::gain);
}

TEST(BuildCGoalie, DivesToTheSideTheKickedBallCrosses) {
  for (const GoalieDiveCase& c : kGoalieDiveCases) {
    SCOPED_TRACE(c.name);
    const LogCapture log({10});
    TestPlayer p(kTeam);
    const TruePose pose = StandingAt(-8.5f, 0, 0);
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10, "PlayOn", c.FirstSighting(), 1)));
    p.GoaliePlay();
    p.TakePending();
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10.02, "PlayOn", c.LastSighting())));
    p.GoaliePlay();
    const ActionTypeBase request = p.TakePending();
    if (c.dive != nullptr) {
      EXPECT_TRUE(log.Contains(std::string("going to state : ") + c.dive)) << log.Text();
    } else {
      EXPECT_FALSE(log.Contains("going to state : 15") || log.Contains("going to state : 16")) << log.Text();
    }
    if (c.requestsNothing) {
      EXPECT_EQ(ActionTypeBase::None(), request);
    }
  }
}

TEST(BuildCGoalie, AfterSevenSecondsWithoutAFixItSweepsItsHead) {
  // The goalie sees only the far left post and the ball, both 20 degrees to its right:
  // too little for a fix. Build B would follow the post; build C starts a sweep, to the
  // left first.
  const TruePose pose = StandingAt(-8, 0, 20 + std::atan2(1.05f, 17.0f) * 180 / kPi);
  const Vector3D ball(-8 + 3 * std::cos(std::atan2(1.05f, 17.0f)), 3 * std::sin(std::atan2(1.05f, 17.0f)), 0.04f);
  const struct {
    double sinceFix;
    const char* neck;
  } cases[] = {{6.9, "(he1 -4)"}, {7.1, "(he1 4)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sinceFix);
    TestPlayer p(kTeam);
    FeedGoalieWithoutFix(p, pose, ball, c.sinceFix);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(-20, p.WM().objects[GOAL_LEFT_THEM]->localPolar.theta, 0.1);
    p.TakeCommands();
    p.GoaliePlay();
    EXPECT_NE(std::string::npos, p.TakeCommands().find(c.neck));
  }
}
