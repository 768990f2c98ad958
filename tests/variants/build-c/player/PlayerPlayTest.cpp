// Build C's play: one field behaviour for every role but the goalie's, the follower
// dribbling straight at a goal post, and the cost said without the +2.
#include "player/Player.h"

#include "support/FieldScene.h"
#include "support/LogCapture.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr int kWalk = 0, kTurnRight = 1;
constexpr float kPi = 3.14159265f;

// Makes the player the follower for its next two election steps.
void MakeFollower(TestPlayer& p) {
  p.isBallFollower = true;
  p.hit = 10;
}

}  // namespace

TEST(BuildCPlay, AFollowerLevelWithTheBallSaysThePlainDistanceWithoutTheRoleLine) {
  // At (-3, 0) facing +y, the ball 3 m from the camera and level with the player along
  // the field: build B would say 500.
  TestPlayer p(kTeam);
  const float ahead = std::sqrt(9.0f - 0.25f);
  const LogCapture log({21});
  ASSERT_TRUE(p.Feed(FieldScene(StandingAt(-3, 0, 90), 10, "PlayOn", Vector3D(-3, ahead, 0.04f), 3)));
  ASSERT_NEAR(3.0, p.WM().ball.localPolar.distance, 1e-3);
  MakeFollower(p);
  p.Play();
  EXPECT_NE(std::string::npos, p.TakeCommands().find("(say `1300)"));
  EXPECT_FALSE(log.Contains("is ball follower"));
}

TEST(BuildCPlay, TheGoalieNeitherStepsNorSays) {
  TestPlayer p(kTeam);
  ASSERT_TRUE(p.Feed(FieldScene(StandingAt(-8, 0, 0), 10, "PlayOn", Vector3D(-2, 0, 0.04f), 1)));
  ASSERT_EQ(1, p.Role());
  MakeFollower(p);
  p.Play();
  EXPECT_EQ(std::string::npos, p.TakeCommands().find("(say"));
  EXPECT_EQ(10, p.hit);
}

TEST(BuildCPlay, ASecondRolePlayerPlaysTheDefaultFieldBehaviour) {
  // With its head turned 50 degrees, a role-2 player of build B would turn its body
  // toward it. Build C walks on toward its strategic position, straight ahead.
  TestPlayer p(kTeam);
  const Vector3D ball(1, 1, 0.04f);
  ASSERT_TRUE(p.Feed(FieldScene(StandingAt(-5, -3, 0), 10, "PlayOn", ball, 2)));
  ASSERT_EQ(2, p.Role());
  const Vector2D target = p.StrategicPosition();
  TruePose pose = StandingAt(target.x - 3, target.y, 0);
  pose.neckYawDeg = 50;
  ASSERT_TRUE(p.Feed(FieldScene(pose, 10.02, "PlayOn", ball)));
  p.Play();
  const ActionTypeBase request = p.TakePending();
  EXPECT_EQ(kWalk, request.type);
  EXPECT_EQ(1, request.forward);
  EXPECT_EQ(45, TrajectoryAction::gain);
}

TEST(BuildCPlay, TheFollowerDribblesAtThePostItself) {
  // The ball lies 0.2 m straight ahead; the second cycle finds it acquired and decides
  // by the post's own bearing and distance.
  const struct {
    const char* name;
    int unum;
    Vector3D camera;  // x, y of the robot
    float postBearingDeg;
    VisionObject post;
    const char* banner;
  } cases[] = {
      // Ball beyond x = 3 (formation 4) or in the middle (2): the right post, kick
      // distance 3.0, 30 degrees while farther.
      {"middle, post 9 m away at 10 degrees", 3, {0, 0, 0}, 10, GOAL_RIGHT_THEM, "> FINAL WALK"},
      {"middle, post at 25 degrees", 2, {0, 0, 0}, 25, GOAL_RIGHT_THEM, "> FINAL WALK"},
      {"theirs, post 3.3 m away", 3, {5.7f, -1.05f, 0}, 0, GOAL_RIGHT_THEM, "> FINAL WALK"},
      {"theirs, post 2.5 m away", 3, {6.5f, -1.05f, 0}, 0, GOAL_RIGHT_THEM, "> FINAL KICK"},
      // Ball below x = -3 (formation 3): the left post with kick distance 100, so kick
      // when within 10 degrees.
      {"ours, post at 4 degrees", 3, {-5, 0, 0}, 4, GOAL_LEFT_THEM, "> FINAL KICK"},
      {"ours, post at 15 degrees", 3, {-5, 0, 0}, 15, GOAL_LEFT_THEM, "> UTURN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    // Heading chosen so that the post lies at the wanted bearing.
    const Vector3D post = c.post == GOAL_LEFT_THEM ? Vector3D(9, 1.05f, 0.8f) : Vector3D(9, -1.05f, 0.8f);
    const float toPost = std::atan2(post.y - c.camera.y, post.x - c.camera.x) * 180 / kPi;
    const float heading = toPost - c.postBearingDeg;
    const Vector3D ball(c.camera.x + 0.12f * std::cos(heading * kPi / 180),
                        c.camera.y + 0.12f * std::sin(heading * kPi / 180), 0.04f);
    const TruePose pose = StandingAt(c.camera.x, c.camera.y, heading);
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10, "PlayOn", ball, c.unum)));
    ASSERT_NEAR(c.postBearingDeg, p.WM().objects[c.post]->localPolar.theta, 0.1);
    MakeFollower(p);
    p.Play();
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10.02, "PlayOn", ball)));
    const LogCapture log({20});
    p.Play();
    EXPECT_TRUE(log.Contains("acquired"));
    EXPECT_TRUE(log.Contains(c.banner)) << log.Text();
  }
}

TEST(BuildCPlay, TheArrivalTurnTakesTheBallsBearingInTheElectionAndZeroOutsideIt) {
  // Walk to the strategic position with reach 1.0, and once there turn to the bearing
  // term, beyond 21 degrees, wherever the position lies. The term is the ball's bearing
  // for a player that is not the follower, 0 in KickOff of theirs: it stands as it came.
  const struct {
    const char* mode;
    float heading;      // the position lies at minus this bearing
    float ballBearing;  // as the player sees the ball
    bool turns;
    int forward;  // of the turn: clockwise (1) toward a ball on the right
  } cases[] = {
      {"KickOff_Right", 10, 40, false, 0}, {"KickOff_Right", -30, 40, false, 0}, {"PlayOn", 0, 40, true, 0},
      {"PlayOn", 30, -40, true, 1},        {"PlayOn", 0, 10, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << ", heading " << c.heading << ", ball at " << c.ballBearing);
    TestPlayer p(kTeam);
    const Vector3D ball(1, 1, 0.04f);
    ASSERT_TRUE(p.Feed(FieldScene(StandingAt(-5, -3, 0), 10, c.mode, ball, 3)));
    const Vector2D target = p.StrategicPosition();
    const TruePose pose = StandingAt(target.x - 0.3f, target.y, c.heading);
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10.02, c.mode, ball)));
    p.WM().ball.localPolar.theta = c.ballBearing;
    p.Play();  // arrives: still walks this cycle
    p.TakePending();
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10.04, c.mode, ball)));
    p.WM().ball.localPolar.theta = c.ballBearing;
    p.Play();
    const ActionTypeBase request = p.TakePending();
    if (c.turns) {
      EXPECT_EQ(kTurnRight, request.type);
      EXPECT_EQ(c.forward, request.forward);
    } else {
      EXPECT_EQ(ActionTypeBase::None(), request);
    }
    EXPECT_EQ(std::string::npos, p.TakeCommands().find("(say"));
  }
}
