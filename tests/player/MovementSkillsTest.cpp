#include "player/Player.h"

#include "player/TrajectoryType.h"
#include "support/LogCapture.h"
#include "support/SyntheticView.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The movement skills decide once per call and leave one request pending; a TestPlayer
// runs no agent thread, so each call's request is read straight from it.

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kNone = 777;  // an angle IsTurnNeeded must leave untouched

const std::string kBar(34, '=');
const std::string kWalkBanner = kBar + "> WALK";
const std::string kTurnBanner = kBar + "> TB_TURN";
const std::string kFinalTurnBanner = kBar + "> FINAL TURN";
const std::string kFinalWalkBanner = kBar + "> FINAL WALK";
const std::string kFinalKickBanner = kBar + "> FINAL KICK";
const std::string kUTurnBanner = std::string(39, '=') + "> UTURN ";

// A request as the skills make it: type, gain, forward; type -1 for none (or a stop).
struct Request {
  int type;
  double gain;
  int forward;
};

void ExpectRequest(TestPlayer& p, const Request& expected) {
  const ActionTypeBase pending = p.TakePending();
  if (expected.type < 0) {
    EXPECT_EQ(-1, pending.systemId) << "a request was left: type " << pending.type;
    return;
  }
  EXPECT_EQ(TrajectoryAction::TRAJ_SYSTEM_ID, pending.systemId);
  EXPECT_EQ(expected.type, pending.type);
  EXPECT_EQ(expected.forward, pending.forward);
  EXPECT_NEAR(expected.gain, TrajectoryAction::gain, 0.01);
}

const Request kNoRequest{-1, 0, 0};

// At server time 10: `object` last seen `agoS` seconds ago at `polar`.
void SeeAt(TestPlayer& p, VisionObject object, double agoS, const PolarVector3D& polar) {
  ASSERT_TRUE(p.Feed("(time (now 10))"));
  BaseObject& o = *p.WM().objects[object];
  o.localPolar = polar;
  o.lastSeenTime = static_cast<float>(10 - agoS);
}

// ---- The turn decision ---------------------------------------------------------------

struct TurnStep {
  float distance;
  float bearing;
  bool turn;
  float angle;  // expected out angle; kNone: untouched; NaN: not a number
};
struct TurnCase {
  const char* name;
  bool backwardAllowed;
  std::vector<TurnStep> steps;
};

const TurnCase kTurnCases[] = {
    {"2 m ahead: starts beyond 23, ends below 11.5",
     false,
     {{2, 23, false, kNone}, {2, 23.5f, true, 23.5f}, {2, 12, true, 12}, {2, 11.5f, true, 11.5f}, {2, 11, false, 0},
      {2, -24, true, -24}, {2, -11, false, 0}}},
    {"2 m ahead, backward allowed: the front case below 90",
     true,
     {{2, 23, false, kNone}, {2, -89, true, -89}, {2, 11, false, 0}}},
    {"1 m behind: the back turns toward it below 158 and goes on up to 169",
     true,
     {{1, 158, false, kNone}, {1, 157, true, -23}, {1, 169, true, -11}, {1, 169.5f, false, 0},
      {1, -150, true, 30}, {1, -10.5f, false, 0}}},
    {"behind and near the side: the turn is over below half the threshold",
     true,
     {{1, -100, true, 80}, {1, -90, true, 90}}},
    {"final turn: no turn up to 21, then on until below 10.5",
     false,
     {{0, 21, false, kNone}, {0, -21.5f, true, -21.5f}, {0, -10.5f, true, -10.5f}, {0, 10.4f, false, 0}}},
    {"NaN bearing, not turning: no turn", true, {{1, kNaN, false, kNone}}},
    {"NaN distance, not turning: no turn", false, {{kNaN, 50, false, kNone}}},
    {"NaN bearing while turning: the turn goes on", false, {{0, 30, true, 30}, {0, kNaN, true, kNaN}}},
};

TEST(IsTurnNeeded, StartsBeyondTheThresholdAndEndsBelowItsHalf) {
  for (const TurnCase& c : kTurnCases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);  // a fresh player turns nothing yet
    for (const TurnStep& s : c.steps) {
      SCOPED_TRACE(::testing::Message() << "distance " << s.distance << ", bearing " << s.bearing);
      float angle = kNone;
      EXPECT_EQ(s.turn, p.IsTurnNeeded(PolarVector2D(s.distance, s.bearing), angle, c.backwardAllowed));
      EXPECT_EQ(s.turn, p.turning);
      if (std::isnan(s.angle)) {
        EXPECT_TRUE(std::isnan(angle));
      } else {
        EXPECT_FLOAT_EQ(s.angle, angle);
      }
    }
  }
}

// ---- Walking to a polar target ---------------------------------------------------------

TEST(MoveTo, ArrivesOnlyAtTheCallAfterReachingAndStaysArrivedUpToTheKeepRatio) {
  // Straight ahead and level, so the horizontal distance is the distance.
  const struct {
    float distance;
    bool arrived;
    Request request;
  } steps[] = {
      {1.2f, false, {TrajectoryType::WALK, 45, 1}},
      {1.0f, false, {TrajectoryType::WALK, 35, 1}},  // reached: this call still walks, slowly
      {1.4f, true, kNoRequest},
      {1.5f, true, kNoRequest},  // beyond 1.5: lowered, yet answered as arrived
      {1.4f, false, {TrajectoryType::WALK, 45, 1}},
      {0.5f, false, {TrajectoryType::WALK, 17.5, 1}},
      {0.5f, true, kNoRequest},
  };
  TestPlayer p(kTeam);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.distance);
    const LogCapture log({20});
    EXPECT_EQ(s.arrived, p.MoveTo(PolarVector3D(s.distance, 0, 0), 1.0f, UnknownAngle, 1.5f));
    ExpectRequest(p, s.request);
    EXPECT_EQ(s.request.type == TrajectoryType::WALK, log.Contains(kWalkBanner));
  }
}

TEST(MoveTo, TurnsOnTheSpotTowardATargetOffToTheSideAndWalksBackwardToOneBehind) {
  const struct {
    const char* name;
    PolarVector3D target;
    Request request;
    const std::string* banner;
  } cases[] = {
      {"2 m at 30 degrees left: turn reversed", {2, 30, 0}, {TrajectoryType::TURN_RIGHT, 25, 0}, &kTurnBanner},
      {"2 m at 30 degrees right: turn forward", {2, -30, 0}, {TrajectoryType::TURN_RIGHT, 25, 1}, &kTurnBanner},
      {"2 m at 20 degrees: walk on", {2, 20, 0}, {TrajectoryType::WALK, 45, 1}, &kWalkBanner},
      {"1 m at 120 degrees: the back turns to it, by -60", {1, 120, 0}, {TrajectoryType::TURN_RIGHT, 25, 1},
       &kTurnBanner},
      {"1 m at 160 degrees: walk backward", {1, 160, 0}, {TrajectoryType::WALK, 35, 0}, &kWalkBanner},
      // 1 m polar but 0.5 m horizontal: the slow gain takes the horizontal distance.
      {"1 m at 60 degrees down, behind", {1, 170, -60}, {TrajectoryType::WALK, 17.5, 0}, &kWalkBanner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    const LogCapture log({20});
    EXPECT_FALSE(p.MoveTo(c.target, 0.2f, UnknownAngle, 1.5f));
    ExpectRequest(p, c.request);
    EXPECT_TRUE(log.Contains(*c.banner));
  }
}

TEST(MoveTo, TurnsToTheFinalBearingOnceArrived) {
  const struct {
    float bearing;  // of the target; the final bearing is 0
    bool arrived;
    Request request;
  } steps[] = {
      {21, true, kNoRequest},                                // within 21: no turn
      {30, false, {TrajectoryType::TURN_RIGHT, 20, 0}},      // positive: reversed
      {-12, false, {TrajectoryType::TURN_RIGHT, 20, 1}},     // turning on above 10.5
      {10, true, kNoRequest},                                // below 10.5: done
      {-22, false, {TrajectoryType::TURN_RIGHT, 20, 1}},
  };
  TestPlayer p(kTeam);
  EXPECT_FALSE(p.MoveTo(PolarVector3D(0.3f, 0, 0), 0.5f, 0, 1.2f));
  p.TakePending();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.bearing);
    const LogCapture log({20});
    EXPECT_EQ(s.arrived, p.MoveTo(PolarVector3D(0.3f, s.bearing, 0), 0.5f, 0, 1.2f));
    ExpectRequest(p, s.request);
    EXPECT_EQ(s.request.type >= 0, log.Contains(kFinalTurnBanner));
  }
}

TEST(MoveTo, OneArrivalAndOneTurnServeEveryTarget) {
  TestPlayer p(kTeam);
  // A turn begun while walking carries into the final-turn decision.
  EXPECT_FALSE(p.MoveTo(PolarVector3D(0.5f, 40, 0), 1.0f, 0, 1.5f));
  ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 25, 0});
  EXPECT_TRUE(p.targetReached);
  EXPECT_TRUE(p.turning);
  EXPECT_FALSE(p.MoveTo(PolarVector3D(0.5f, 15, 0), 1.0f, 0, 1.5f));
  ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 20, 0});
  // Another target far away is answered as arrived once, with no final bearing asked.
  EXPECT_TRUE(p.MoveTo(PolarVector3D(8, 0, 0), 1.0f, UnknownAngle, 1.5f));
  EXPECT_FALSE(p.targetReached);
  EXPECT_FALSE(p.MoveTo(PolarVector3D(8, 0, 0), 1.0f, UnknownAngle, 1.5f));
}

TEST(MoveTo, AnUnknownTargetStopsTheRobotAndKeepsTheFlags) {
  const PolarVector3D unknown[] = {UnknownPolarVector3D, {kNaN, 0, 0}, {2, kNaN, 0}, {2, 0, UnknownAngle}};
  for (const PolarVector3D& target : unknown) {
    SCOPED_TRACE(::testing::Message() << target);
    for (const bool flags : {false, true}) {
      TestPlayer p(kTeam);
      p.targetReached = flags;
      p.turning = flags;
      const LogCapture log({10});
      EXPECT_FALSE(p.MoveTo(target, 1.0f, 0, 1.5f));
      ExpectRequest(p, kNoRequest);
      EXPECT_TRUE(log.Contains("going to stop actions "));
      EXPECT_EQ(flags, p.targetReached);
      EXPECT_EQ(flags, p.turning);
    }
  }
}

TEST(MoveTo, HoldsRatherThanWalkIntoARobotStandingCloseAheadBeforeTheTarget) {
  const std::string holdBanner = kBar + "> HOLD";
  const struct {
    const char* name;
    VisionObject robot;
    double seenAgoS;
    PolarVector3D robotAt;
    PolarVector3D target;
    Request request;
  } cases[] = {
      {"opponent 0.4 m ahead", OPPONENT_3, 0, {0.4f, 0, 0}, {2, 0, 0}, kNoRequest},
      {"team-mate 0.4 m, 35 degrees aside", TEAMMATE_2, 0.1, {0.4f, -35, 0}, {2, 0, 0}, kNoRequest},
      {"its feet below the camera, 0.5 m ahead on the ground", OPPONENT_11, 0, {0.71f, 5, -45}, {2, 0, 0},
       kNoRequest},
      {"45 degrees aside", OPPONENT_3, 0, {0.4f, 45, 0}, {2, 0, 0}, {TrajectoryType::WALK, 45, 1}},
      {"0.55 m ahead", OPPONENT_3, 0, {0.55f, 0, 0}, {2, 0, 0}, kNoRequest},
      {"0.65 m ahead", OPPONENT_3, 0, {0.65f, 0, 0}, {2, 0, 0}, {TrajectoryType::WALK, 45, 1}},
      {"last seen 0.2 s ago", OPPONENT_3, 0.2, {0.4f, 0, 0}, {2, 0, 0}, {TrajectoryType::WALK, 45, 1}},
      {"beyond a ball 0.3 m ahead", OPPONENT_3, 0, {0.4f, 0, 0}, {0.3f, 0, 0}, {TrajectoryType::WALK, 10.5, 1}},
      {"ahead while it walks backward", OPPONENT_3, 0, {0.4f, 0, 0}, {2, 180, 0}, {TrajectoryType::WALK, 45, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    SeeAt(p, c.robot, c.seenAgoS, c.robotAt);
    const LogCapture log({20});
    EXPECT_FALSE(p.MoveTo(c.target, 0.2f, UnknownAngle, 1.2f));
    ExpectRequest(p, c.request);
    EXPECT_EQ(c.request.type < 0, log.Contains(holdBanner));
  }
}

TEST(MoveTo, AHoldBeforeARobotThatStaysStepsBackAfterTwoSeconds) {
  TestPlayer p(kTeam);
  const Request backOff{TrajectoryType::WALK, 35, 0};
  // One decision at server time t with the opponent seen 0.4 m ahead just now, or (once
  // `gone`) not at all.
  bool gone = false;
  const auto decide = [&p, &gone](double t, const Request& expected) {
    ASSERT_TRUE(p.Feed("(time (now " + std::to_string(t) + "))"));
    BaseObject& o = *p.WM().objects[OPPONENT_3];
    o.localPolar = PolarVector3D(0.4f, 0, 0);
    o.lastSeenTime = gone ? 0 : static_cast<float>(t);
    EXPECT_FALSE(p.MoveTo(PolarVector3D(2, 0, 0), 0.2f, UnknownAngle, 1.2f));
    ExpectRequest(p, expected);
  };
  double t = 10;
  for (; t < 11.98; t += 0.02) {
    SCOPED_TRACE(t);
    decide(t, kNoRequest);
  }
  {
    const LogCapture log({20});
    decide(12.0, backOff);
    EXPECT_TRUE(log.Contains("hold timed out"));
    EXPECT_TRUE(log.Contains(kBar + "> BACK OFF"));
  }
  // It steps back for a second, even once the robot is out of sight.
  for (t = 12.02; t < 12.98; t += 0.02) {
    SCOPED_TRACE(t);
    gone = t > 12.5;
    decide(t, backOff);
  }
  gone = false;
  // The back-off over, it holds again, for two seconds more.
  for (t = 13.0; t < 14.98; t += 0.02) {
    SCOPED_TRACE(t);
    decide(t, kNoRequest);
  }
  decide(15.0, backOff);
  // A target behind is walked to backward as ever: no hold, no back-off.
  ASSERT_TRUE(p.Feed("(time (now 16.5))"));
  EXPECT_FALSE(p.MoveTo(PolarVector3D(2, 180, 0), 0.2f, UnknownAngle, 1.2f));
  ExpectRequest(p, {TrajectoryType::WALK, 45, 0});
}

TEST(MoveTo, AHoldBrokenOffStartsItsTwoSecondsAgain) {
  TestPlayer p(kTeam);
  const auto holds = [&p](double t, const PolarVector3D& robotAt) {
    EXPECT_TRUE(p.Feed("(time (now " + std::to_string(t) + "))"));
    BaseObject& o = *p.WM().objects[OPPONENT_3];
    o.localPolar = robotAt;
    o.lastSeenTime = static_cast<float>(t);
    EXPECT_FALSE(p.MoveTo(PolarVector3D(2, 0, 0), 0.2f, UnknownAngle, 1.2f));
    return p.TakePending().systemId == -1;
  };
  const PolarVector3D ahead(0.4f, 0, 0);
  for (double t = 10; t < 11.5; t += 0.02) ASSERT_TRUE(holds(t, ahead));
  // The robot steps aside for 0.2 s, then back into the way: a new hold.
  EXPECT_FALSE(holds(11.5, PolarVector3D(0.4f, 60, 0)));
  for (double t = 11.7; t < 13.68; t += 0.02) ASSERT_TRUE(holds(t, ahead)) << "at " << t;
}

TEST(MoveTo, AnObjectIsWalkedToByItsCameraBearing) {
  TestPlayer p(kTeam);
  p.WM().ball.localPolar = PolarVector3D(3, -40, -10);
  EXPECT_FALSE(p.MoveTo(BALL, 0.5f, 0));
  ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 25, 1});
  // The keep ratio is 1.2.
  p.WM().ball.localPolar = PolarVector3D(0.5f, 0, -10);
  p.turning = false;
  EXPECT_FALSE(p.MoveTo(BALL, 0.5f, UnknownAngle));
  EXPECT_TRUE(p.MoveTo(BALL, 0.5f, UnknownAngle));
  p.WM().ball.localPolar = PolarVector3D(0.61f, 0, -10);
  EXPECT_TRUE(p.MoveTo(BALL, 0.5f, UnknownAngle));
  EXPECT_FALSE(p.targetReached);
}

// ---- Walking to a field point ---------------------------------------------------------

// A left-side player, uniform number 1.
void Enter(TestPlayer& p) { ASSERT_TRUE(p.Feed("(time (now 9.98))(GS (unum 1) (team left))")); }

// What a robot standing at (x, y) with the heading given sees of the two own posts, at
// server time 10: a fix that takes the camera as level.
std::string OwnPostsFrom(float x, float y, float headingDeg) {
  TruePose pose;
  pose.camera = Vector3D(x, y, 0.54f);
  pose.headingDeg = headingDeg;
  const SyntheticView view(pose);
  return view.Message(10, {view.Landmark("G1L"), view.Landmark("G2L")});
}

TEST(MoveToPoint, TakesThePointIntoTheCameraFrameAndTheFinalBearingFromTheHeading) {
  {
    SCOPED_TRACE("identity matrices, facing +x");
    TestPlayer p(kTeam);
    p.WM().players[0].globalPosition = Vector3D(0, 0, 0.5f);
    p.WM().players[0].direction = Vector3D(1, 0, 0);
    EXPECT_FALSE(p.MoveTo(Vector2D(3, 0), 1.0f));
    ExpectRequest(p, {TrajectoryType::WALK, 45, 1});
    EXPECT_FALSE(p.MoveTo(Vector2D(1, 3), 1.0f));  // bearing 72: a turn, reversed
    ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 25, 0});
    p.turning = false;
    // Arrived at a point 0.3 m ahead, facing +x already: no final turn.
    EXPECT_FALSE(p.MoveTo(Vector2D(0.3f, 0), 1.0f));
    EXPECT_TRUE(p.MoveTo(Vector2D(0.3f, 0), 1.0f));
  }
  {
    SCOPED_TRACE("identity matrices, heading +y");
    TestPlayer p(kTeam);
    p.WM().players[0].globalPosition = Vector3D(0, 0, 0.5f);
    p.WM().players[0].direction = Vector3D(0, 1, 0);
    EXPECT_FALSE(p.MoveTo(Vector2D(0.3f, 0), 1.0f));
    p.TakePending();
    // Facing +y, +x lies 90 degrees to the right: a clockwise turn.
    const LogCapture log({20});
    EXPECT_FALSE(p.MoveTo(Vector2D(0.3f, 0), 1.0f));
    ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 20, 1});
    EXPECT_TRUE(log.Contains(kFinalTurnBanner));
  }
  {
    SCOPED_TRACE("after a fix facing +y");
    TestPlayer p(kTeam);
    Enter(p);
    ASSERT_TRUE(p.Feed(OwnPostsFrom(-6, 0, 90)));
    ASSERT_NEAR(0, p.WM().players[0].direction.x, 1e-3);
    ASSERT_NEAR(1, p.WM().players[0].direction.y, 1e-3);
    EXPECT_FALSE(p.MoveTo(Vector2D(-6, 3), 1.0f));  // straight ahead
    ExpectRequest(p, {TrajectoryType::WALK, 45, 1});
    EXPECT_FALSE(p.MoveTo(Vector2D(-4, -1), 1.0f));  // behind on the right: the back turns to it
    ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 25, 0});
    p.turning = false;
    // 0.3 m ahead, so within reach; +x lies 90 degrees to the right and asks for a turn.
    EXPECT_FALSE(p.MoveTo(Vector2D(-6, 0.3f), 1.0f));
    ExpectRequest(p, {TrajectoryType::WALK, 35 * 0.3, 1});
    EXPECT_FALSE(p.MoveTo(Vector2D(-6, 0.3f), 1.0f));
    ExpectRequest(p, {TrajectoryType::TURN_RIGHT, 20, 1});
  }
}

TEST(MoveToPoint, ArrivedItFacesPlusXWhereverThePointLiesAndThenStands) {
  // Identity matrices: the point's bearing is its field bearing. Within a metre of the
  // point its bearing swings with every fix, so it must not steer the final turn. Once
  // turned, the turn (or the walk) that brought it there is stopped, or it plays on.
  const struct {
    const char* name;
    float headingDeg;
    float pointDeg;  // the point's field bearing, 0.3 m away
    int forward;     // of the final TurnRight, -1 for none (arrived)
  } cases[] = {
      {"facing +x, the point aside", 0, 45, -1},
      {"15 degrees off +x, the point behind on the right", 15, -140, -1},
      {"30 degrees left of +x: clockwise", 30, 0, 1},
      {"30 degrees right of +x: counter-clockwise", -30, 0, 0},
      {"facing -x from the left", 170, 20, 1},
      {"facing -x from the right", -170, -20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    const float h = c.headingDeg * static_cast<float>(DEG_TO_RAD);
    const float a = c.pointDeg * static_cast<float>(DEG_TO_RAD);
    p.WM().players[0].globalPosition = Vector3D(0, 0, 0.5f);
    p.WM().players[0].direction = Vector3D(std::cos(h), std::sin(h), 0);
    const Vector2D point(0.3f * std::cos(a), 0.3f * std::sin(a));
    EXPECT_FALSE(p.MoveTo(point, 1.0f));  // the call that arrives
    p.TakePending();
    p.turning = false;
    const LogCapture log({10});
    EXPECT_EQ(c.forward < 0, p.MoveTo(point, 1.0f));
    const ActionTypeBase request = p.TakePending();
    EXPECT_EQ(c.forward < 0, log.Contains("going to stop actions"));
    if (c.forward < 0) {
      EXPECT_EQ(ActionTypeBase::None(), request);
    } else {
      EXPECT_EQ(TrajectoryType::TURN_RIGHT, request.type);
      EXPECT_EQ(c.forward, request.forward);
    }
  }
}

TEST(MoveToPoint, NoWalkBeforeTheFirstFixOrToAnUnknownPoint) {
  {
    SCOPED_TRACE("before the first fix");
    TestPlayer p(kTeam);
    Enter(p);
    ASSERT_TRUE(p.Feed("(time (now 10))(GS (t 10) (pm PlayOn))"));
    EXPECT_FALSE(p.MoveTo(Vector2D(1, 1), 1.0f));
    ExpectRequest(p, kNoRequest);
  }
  {
    SCOPED_TRACE("a position but no heading yet");
    TestPlayer p(kTeam);
    p.WM().players[0].globalPosition = Vector3D(0, 0, 0.5f);
    EXPECT_FALSE(p.MoveTo(Vector2D(1, 1), 1.0f));
    ExpectRequest(p, kNoRequest);
  }
  {
    SCOPED_TRACE("an unknown point");
    TestPlayer p(kTeam);
    Enter(p);
    ASSERT_TRUE(p.Feed(OwnPostsFrom(-6, 0, 90)));
    p.targetReached = true;
    EXPECT_FALSE(p.MoveTo(UnknownVector2D, 1.0f));
    ExpectRequest(p, kNoRequest);
    EXPECT_TRUE(p.targetReached);
  }
}

// ---- Dribbling --------------------------------------------------------------------------

TEST(DribleTo, WalksToTheBallFirst) {
  TestPlayer p(kTeam);
  p.WM().ball.localPolar = PolarVector3D(2, 0, -15);
  const LogCapture log({20});
  p.DribleTo(PolarVector2D(5, 0), 1, true);
  ExpectRequest(p, {TrajectoryType::WALK, 45, 1});
  EXPECT_FALSE(log.Contains("acquired"));
}

TEST(DribleTo, TurnsToFaceABallBehindRatherThanBackUpToIt) {
  const struct {
    const char* name;
    PolarVector3D ball;
    Request request;
  } cases[] = {
      {"2 m at 160 degrees left: turn reversed", {2, 160, -15}, {TrajectoryType::TURN_RIGHT, 25, 0}},
      {"2 m at 120 degrees right: turn forward", {2, -120, -15}, {TrajectoryType::TURN_RIGHT, 25, 1}},
      {"0.8 m straight behind: turn", {0.8f, 179, -40}, {TrajectoryType::TURN_RIGHT, 25, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    p.WM().ball.localPolar = c.ball;
    const LogCapture log({20});
    p.DribleTo(PolarVector2D(5, 0), 1, true);
    ExpectRequest(p, c.request);
    EXPECT_TRUE(log.Contains(kTurnBanner));
  }
}

TEST(DribleTo, TakesTheBallAsAtTheFeetWhereTheCirclingKeepsIt) {
  // The camera 0.46 m above the ball: 0.55 m of reach is about 0.3 m ahead on the ground,
  // where the circling keeps the ball; the step in takes it on to the kick.
  const struct {
    const char* name;
    float ahead;  // metres, on the ground
    bool atFeet;
  } cases[] = {{"0.2 m ahead", 0.2f, true}, {"0.29 m ahead", 0.29f, true}, {"0.33 m ahead", 0.33f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    p.WM().ball.localPolar = PolarVector3D(Vector3D(c.ahead, 0, -0.46f));
    // The call that reaches the ball still walks; the next one finds it at the feet.
    p.DribleTo(PolarVector2D(5, 0), 3, true);
    const LogCapture log({20});
    p.DribleTo(PolarVector2D(5, 0), 3, true);
    EXPECT_EQ(c.atFeet, log.Contains("acquired"));
  }
}

TEST(DribleTo, KicksOnlyWithinTheReachAndStepsInFromTheWiderRadiusThatKeepsTheBall) {
  // The camera 0.46 m above the ball: 0.55 m of reach puts it about 0.3 m ahead on the
  // ground, the kept radius of 0.66 m about 0.47 m ahead; the kick meets it within 0.22 m.
  // A fresh fix measures on the field, as the camera's polar leans with the torso.
  constexpr float kNow = 10;
  const struct {
    const char* name;
    float ahead;         // metres, on the ground from the camera
    float onField;       // metres between the fix's own and ball positions; 0: no fix
    float fixAgoS;       // since the fix
    float ballSeenAgoS;  // since the ball's sighting
    bool kicks;
  } cases[] = {{"0.15 m ahead: the kick", 0.15f, 0, 0, 0, true},
               {"0.26 m ahead: within the reach, but a step in", 0.26f, 0, 0, 0, false},
               {"0.35 m ahead: kept, but a step in", 0.35f, 0, 0, 0, false},
               {"the camera leaning reads 0.26 m, the fix 0.2 m: the kick", 0.26f, 0.2f, 0, 0, true},
               {"the camera reads 0.2 m, the fix 0.3 m: a step in", 0.2f, 0.3f, 0.1f, 0, false},
               {"a fix too old counts no more: the camera's 0.26 m", 0.26f, 0.2f, 0.2f, 0, false},
               {"a ball last seen 0.3 s ago at the feet: no kick", 0.15f, 0.15f, 0, 0.3f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    WorldModel& wm = p.WM();
    wm.currentTime = kNow;
    wm.ball.lastSeenTime = kNow - c.ballSeenAgoS;
    wm.ball.localPolar = PolarVector3D(Vector3D(c.ahead, 0, -0.46f));
    if (c.onField > 0) {
      wm.lastLocalizationTime = kNow - c.fixAgoS;
      wm.players[0].globalPosition = Vector3D(-2, 1, 0.5f);
      wm.ball.globalPosition = Vector3D(-2 + c.onField * 0.6f, 1 - c.onField * 0.8f, 0.04f);
    }
    p.targetReached = true;  // reached before, when the ball was nearer
    const LogCapture log({10, 20});
    p.DribleTo(PolarVector2D(2, 0), 3, true);
    EXPECT_EQ(c.kicks, log.Contains(kFinalKickBanner));
    // Without an agent thread the kick stops at its pre-pose.
    EXPECT_EQ(c.kicks, log.Contains("going to state : 11"));
    if (c.kicks) continue;
    if (c.ballSeenAgoS > 0) {
      ExpectRequest(p, kNoRequest);
      EXPECT_TRUE(log.Contains("going to stop actions "));
    } else {
      ExpectRequest(p, {TrajectoryType::WALK, 15, 1});
    }
  }
}

TEST(DribleTo, AlignsTheTargetWithTheBallThenWalksOrKicks) {
  const Request uturn{TrajectoryType::U_TURN_RIGHT, 40, 1};
  const struct {
    const char* name;
    PolarVector2D target;
    bool seen;
    float kickDistance;
    Request request;  // type -1: the kick
    const std::string* banner;
    VisionObject robot = INVALID_OBJECT;  // another robot seen just now
    PolarVector3D robotAt = {};
  } cases[] = {
      {"seen and far: 30 degrees pass", {5, 30}, true, 3, {TrajectoryType::WALK, 40, 1}, &kFinalWalkBanner},
      {"seen and far: beyond 30 turns around the ball", {5, 30.5f}, true, 3,
       {TrajectoryType::U_TURN_RIGHT, 40, 1}, &kUTurnBanner},
      {"to the right: the turn around is reversed", {5, -31}, true, 3,
       {TrajectoryType::U_TURN_RIGHT, 40, 0}, &kUTurnBanner},
      {"not seen: 10 degrees", {5, 11}, false, 3, {TrajectoryType::U_TURN_RIGHT, 40, 1}, &kUTurnBanner},
      {"not seen, within 10", {5, 10}, false, 3, {TrajectoryType::WALK, 40, 1}, &kFinalWalkBanner},
      {"seen but near: 10 degrees", {2, -11}, true, 3, {TrajectoryType::U_TURN_RIGHT, 40, 0}, &kUTurnBanner},
      {"exactly at the kick distance: a kick", {3, 0}, true, 3, {-1, 0, 0}, &kFinalKickBanner},
      // A duel: another robot in front of the body within 0.5 m; the ball goes at once,
      // toward a target up to 45 degrees off it, even far from the target.
      {"duel: an opponent 0.4 m ahead, the target far and 40 degrees off", {5, 40}, true, 3, {-1, 0, 0},
       &kFinalKickBanner, OPPONENT_3, {0.4f, -60, 0}},
      {"duel: a team-mate 0.45 m away, 80 degrees aside", {5, -20}, true, 3, {-1, 0, 0}, &kFinalKickBanner,
       TEAMMATE_2, {0.45f, 80, 0}},
      {"duel, the target 46 degrees off: round the ball", {5, 46}, true, 3, uturn, &kUTurnBanner, OPPONENT_3,
       {0.4f, 60, 0}},
      {"a robot 0.55 m away: no duel, the walk", {5, 20}, true, 3, {TrajectoryType::WALK, 40, 1}, &kFinalWalkBanner,
       OPPONENT_3, {0.55f, -60, 0}},
      {"a robot behind: no duel, round the ball", {5, 40}, true, 3, uturn, &kUTurnBanner, OPPONENT_3,
       {0.3f, 120, 0}},
      // A robot within 0.8 m in the kick's line: round the ball away from it, on the
      // target's side, even with the target aligned; just clear of the line, the kick
      // takes the target up to 45 degrees off.
      {"an opponent 0.7 m beyond the ball, the target aligned to its left", {5, 5}, true, 3, uturn, &kUTurnBanner,
       OPPONENT_3, {0.7f, 0, 0}},
      {"a team-mate 0.4 m away 39 degrees to the left, the target to its right", {2, 0}, true, 3,
       {TrajectoryType::U_TURN_RIGHT, 40, 0}, &kUTurnBanner, TEAMMATE_2, {0.4f, 39, 0}},
      {"in the line, the target never seen: round the usual way", {5, UnknownAngle}, false, 3, uturn, &kUTurnBanner,
       OPPONENT_3, {0.7f, -10, 0}},
      {"0.7 m away 45 degrees off the line: the kick, the target 40 degrees off", {5, -40}, true, 3, {-1, 0, 0},
       &kFinalKickBanner, OPPONENT_3, {0.7f, 45, 0}},
      {"0.7 m away 55 degrees off the line: clear, the walk round to the target", {5, -40}, true, 3,
       {TrajectoryType::U_TURN_RIGHT, 40, 0}, &kUTurnBanner, OPPONENT_3, {0.7f, 55, 0}},
      {"a robot 0.85 m straight ahead: not in the way, the walk", {5, 20}, true, 3, {TrajectoryType::WALK, 40, 1},
       &kFinalWalkBanner, OPPONENT_3, {0.85f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    if (c.robot != INVALID_OBJECT) SeeAt(p, c.robot, 0, c.robotAt);
    p.WM().ball.localPolar = PolarVector3D(0.3f, 0, -60);
    p.WM().ball.lastSeenTime = p.WM().currentTime;
    p.targetReached = true;  // at the ball
    const LogCapture log({10, 20});
    p.DribleTo(c.target, c.kickDistance, c.seen);
    EXPECT_TRUE(log.Contains("acquired"));
    EXPECT_TRUE(log.Contains(*c.banner));
    if (c.request.type >= 0) {
      ExpectRequest(p, c.request);
    } else {
      // Without an agent thread the kick stops at its pre-pose.
      EXPECT_TRUE(log.Contains("going to state : 11"));
    }
  }
}

TEST(DribleTo, StandsBackFromABallAnotherRobotHasAndTakesItOnAfterThreeSeconds) {
  const std::string yieldBanner = kBar + "> YIELD";
  // The ball 0.8 m straight ahead on the ground; the other robot's sighting on the ground
  // (the camera 0.5 m up), at a distance and bearing from the camera.
  const auto onGround = [](float x, float y) { return PolarVector3D(Vector3D(x, y, -0.5f)); };
  const struct {
    const char* name;
    float ballAhead;     // m, on the ground
    double ballSeenAgoS;
    VisionObject robot;
    double robotSeenAgoS;
    PolarVector3D robotAt;
    bool yields;
  } cases[] = {
      {"an opponent 0.2 m beyond the ball", 0.8f, 0, OPPONENT_3, 0, onGround(1.0f, 0), true},
      {"a team-mate 0.3 m beside it", 0.8f, 0, TEAMMATE_2, 0.1, onGround(0.8f, 0.3f), true},
      {"0.45 m from the ball: it has not got it", 0.8f, 0, OPPONENT_3, 0, onGround(1.25f, 0), false},
      {"as near to it as this robot: both play it", 0.35f, 0, OPPONENT_3, 0, onGround(0.65f, 0.1f), false},
      {"this robot 1.3 m from the ball: it walks up", 1.3f, 0, OPPONENT_3, 0, onGround(1.5f, 0), false},
      {"the other robot seen 0.2 s ago", 0.8f, 0, OPPONENT_3, 0.2, onGround(1.0f, 0), false},
      {"the ball seen 0.2 s ago", 0.8f, 0.2, OPPONENT_3, 0, onGround(1.0f, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    SeeAt(p, c.robot, c.robotSeenAgoS, c.robotAt);
    SeeAt(p, BALL, c.ballSeenAgoS, onGround(c.ballAhead, 0));
    const LogCapture log({20});
    p.DribleTo(PolarVector2D(5, 0), 3, true);
    EXPECT_EQ(c.yields, log.Contains(yieldBanner));
    if (c.yields) {
      ExpectRequest(p, kNoRequest);
    } else {
      EXPECT_TRUE(log.Contains(kWalkBanner));
    }
  }

  // A robot that stays at the ball is stood back from for 3 s, then taken on while it stays;
  // once it is gone for a moment, a new yield begins.
  TestPlayer p(kTeam);
  const auto decide = [&p, &onGround](double t, bool otherThere) {
    EXPECT_TRUE(p.Feed("(time (now " + std::to_string(t) + "))"));
    p.WM().ball.localPolar = onGround(0.8f, 0);
    p.WM().ball.lastSeenTime = static_cast<float>(t);
    BaseObject& o = *p.WM().objects[OPPONENT_3];
    o.localPolar = onGround(1.0f, 0);
    o.lastSeenTime = otherThere ? static_cast<float>(t) : 0;
    const LogCapture log({20});
    p.DribleTo(PolarVector2D(5, 0), 3, true);
    p.TakePending();
    return log.Contains(kBar + "> YIELD");
  };
  double t = 10;
  for (; t < 12.99; t += 0.02) EXPECT_TRUE(decide(t, true)) << t;
  for (; t < 14; t += 0.02) EXPECT_FALSE(decide(t, true)) << t;
  for (; t < 14.13; t += 0.02) EXPECT_FALSE(decide(t, false)) << t;
  EXPECT_TRUE(decide(t, true));
}

TEST(DribleTo, AnObjectTargetIsItsPolarDistanceAndBearingSeenNow) {
  TestPlayer p(kTeam);
  Enter(p);
  ASSERT_TRUE(p.Feed(OwnPostsFrom(-6, 0, 180)));  // the posts at about 18 and -18 degrees
  p.WM().ball.localPolar = PolarVector3D(0.3f, 0, -60);
  p.targetReached = true;
  p.DribleTo(GOAL_LEFT_US, 1);  // seen and far: within 30
  ExpectRequest(p, {TrajectoryType::WALK, 40, 1});
  ASSERT_TRUE(p.Feed("(time (now 10.06))"));  // no longer seen: 10 degrees
  p.DribleTo(GOAL_LEFT_US, 1);
  ExpectRequest(p, {TrajectoryType::U_TURN_RIGHT, 40, 0});
}

TEST(DribleTo, ALandmarkOutOfViewIsTakenWhereAFreshFixPutsItNotWhereItWasLastSeen) {
  // Standing at (-6, 0) facing their own goal, the robot has their right post (9, -1.05)
  // at 176 degrees, behind on its left. It was last seen 5 s ago, 5 degrees to the right
  // of the ball, before the robot turned: that bearing walked the ball to the own goal.
  const struct {
    const char* name;
    const char* later;  // a perception after the fix's, or none
    bool seenNow;
    float bearing;  // expected, degrees
    Request request;
  } cases[] = {
      {"the fix of this view: behind, so the robot circles", nullptr, false, 176,
       {TrajectoryType::U_TURN_RIGHT, 40, 1}},
      {"a fix 0.14 s old still holds", "(time (now 10.14))", false, 176, {TrajectoryType::U_TURN_RIGHT, 40, 1}},
      {"a fix 0.2 s old: as last seen", "(time (now 10.2))", false, -5, {TrajectoryType::WALK, 40, 1}},
      {"seen now: as seen", nullptr, true, -5, {TrajectoryType::WALK, 40, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    Enter(p);
    ASSERT_TRUE(p.Feed(OwnPostsFrom(-6, 0, 180)));
    if (c.later != nullptr) {
      ASSERT_TRUE(p.Feed(c.later));
    }
    BaseObject& post = *p.WM().objects[GOAL_RIGHT_THEM];
    post.localPolar = PolarVector3D(8, -5, 2);
    post.lastSeenTime = c.seenNow ? p.WM().CurrentTime() : 5;
    EXPECT_NEAR(c.bearing, p.LandmarkPolar(GOAL_RIGHT_THEM).theta, 0.5);
    p.WM().ball.localPolar = PolarVector3D(0.3f, 0, -60);
    p.targetReached = true;
    p.DribleTo(GOAL_RIGHT_THEM, 3);
    ExpectRequest(p, c.request);
  }
  TestPlayer p(kTeam);
  SCOPED_TRACE("the ball is no landmark: as last seen, fix or not");
  Enter(p);
  ASSERT_TRUE(p.Feed(OwnPostsFrom(-6, 0, 180)));
  p.WM().ball.localPolar = PolarVector3D(2, 40, -10);
  EXPECT_EQ(40, p.LandmarkPolar(BALL).theta);
}

TEST(DribleTo, ATargetNeverSeenIsSoughtRoundTheBallAndNothingUnknownIsKicked) {
  const Request circle{TrajectoryType::U_TURN_RIGHT, 40, 1};
  const struct {
    const char* name;
    bool ballKnown;
    PolarVector2D target;
    bool seen;
    Request request;  // kNoRequest: stopped
  } cases[] = {
      {"a target never seen: circles until it comes into view", true, UnknownPolarVector2D, false, circle},
      // The horizontal distance of the unknown markers is not a number; the bearing
      // stays infinite with the 30 degrees taken off.
      {"a post never seen, as the play passes it", true, {UnknownPolarVector3D.Length2D(), UnknownAngle - 30}, false,
       circle},
      {"a bearing that is not a number", true, {3, kNaN}, true, kNoRequest},
      {"aligned, at a distance that is not a number", true, {kNaN, 0}, true, kNoRequest},
      {"a ball never seen", false, {3, 0}, true, kNoRequest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    if (c.ballKnown) p.WM().ball.localPolar = PolarVector3D(0.3f, 0, -60);
    p.targetReached = true;
    const LogCapture log({10, 20});
    p.DribleTo(c.target, 3, c.seen);
    ExpectRequest(p, c.request);
    EXPECT_EQ(c.request.type < 0, log.Contains("going to stop actions "));
    // The kick's first step would be its pose.
    EXPECT_FALSE(log.Contains("going to state : ")) << log.Text();
    EXPECT_FALSE(log.Contains(kFinalKickBanner));
    EXPECT_TRUE(p.targetReached);
  }
}

// ---- Head control ---------------------------------------------------------------------

TEST(DecideVision, FollowsASeenObjectWithinFiveDegreesAndSweepsOtherwise) {
  const struct {
    const char* name;
    VisionObject object;
    double seenAgoS;
    float bearing;
    const char* velocity;  // of the neck pan (he1), rad/s
  } cases[] = {
      {"more than 5 left of the pan", BALL, 0, 25.1f, "(he1 4)"},
      {"5 left: still", BALL, 0, 25, "(he1 0)"},
      {"5 right: still", BALL, 0, 15, "(he1 0)"},
      {"more than 5 right", BALL, 0, 14.9f, "(he1 -4)"},
      {"seen 0.04 s ago", BALL, 0.04, 40, "(he1 4)"},
      // The sweep starts toward positive pans.
      {"seen 0.05 s ago: the sweep", BALL, 0.05, -40, "(he1 4)"},
      {"no object: the sweep", INVALID_OBJECT, 0, -40, "(he1 4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    ASSERT_TRUE(p.Feed("(time (now 10))(HJ (n hj1) (ax 20))"));
    p.TakeCommands();
    p.WM().ball.localPolar = PolarVector3D(2, c.bearing, -10);
    p.WM().ball.lastSeenTime = static_cast<float>(10 - c.seenAgoS);
    p.DecideVision(c.object);
    EXPECT_EQ(c.velocity, p.TakeCommands());
  }
}

// ---- Operations no build calls ---------------------------------------------------------

TEST(GoBehind, WalksToTheObjectThenCirclesItUntilTheGoalIsAhead) {
  TestPlayer p(kTeam);
  ASSERT_TRUE(p.Feed("(time (now 10))"));
  auto& wm = p.WM();
  wm.ball.localPolar = PolarVector3D(2, 0, -15);
  wm.ball.lastSeenTime = 10;
  EXPECT_FALSE(p.GoBehind(BALL, 0.5f, 0));
  ExpectRequest(p, {TrajectoryType::WALK, 45, 1});
  wm.ball.localPolar = PolarVector3D(0.4f, -5, -40);
  EXPECT_FALSE(p.GoBehind(BALL, 0.5f, 0));
  p.TakePending();
  // Arrived: circle the ball toward its side until both opponent posts lie within 30.
  wm.objects[GOAL_LEFT_THEM]->localPolar = PolarVector3D(9, 40, 0);
  wm.objects[GOAL_RIGHT_THEM]->localPolar = PolarVector3D(9, 25, 0);
  EXPECT_FALSE(p.GoBehind(BALL, 0.5f, 0));
  ExpectRequest(p, {TrajectoryType::U_TURN_RIGHT, 40, 1});
  wm.objects[GOAL_LEFT_THEM]->localPolar = PolarVector3D(9, 29, 0);
  EXPECT_TRUE(p.GoBehind(BALL, 0.5f, 0));
  ExpectRequest(p, {TrajectoryType::U_TURN_RIGHT, 40, 1});
  // An object lost for more than 7 s: circle back, never done.
  ASSERT_TRUE(p.Feed("(time (now 17.1))"));
  EXPECT_FALSE(p.TurnAround(BALL, 0));
  ExpectRequest(p, {TrajectoryType::U_TURN_RIGHT, 40, 0});
}

TEST(FollowObject, TurnsBeyondTenDegreesUntilBelowFourThenWalksToTheStopDistance) {
  TestPlayer p(kTeam);
  auto& wm = p.WM();
  wm.players[0].globalPosition = Vector3D(0, 0, 0.5f);
  const auto ballAt = [&wm](float bearingDeg, float distance) {
    const double a = bearingDeg * DEG_TO_RAD;
    wm.ball.globalPosition = Vector3D(static_cast<float>(distance * std::cos(a)),
                                      static_cast<float>(distance * std::sin(a)), 0.04f);
  };
  const struct {
    float bearing, distance;
    bool done;
    Request request;
  } steps[] = {
      {9, 3, false, {TrajectoryType::WALK, 60, 1}},
      {11, 3, false, {TrajectoryType::U_TURN_RIGHT, 40, 0}},
      {5, 3, false, {TrajectoryType::U_TURN_RIGHT, 40, 0}},  // turning on
      {-3, 3, false, {TrajectoryType::WALK, 60, 1}},          // below 4: walk
      {-11, 3, false, {TrajectoryType::U_TURN_RIGHT, 40, 1}},
      {0, 0.5f, true, kNoRequest},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.bearing);
    ballAt(s.bearing, s.distance);
    EXPECT_EQ(s.done, p.FollowObject(BALL, 1.0f));
    ExpectRequest(p, s.request);
  }
  // Positions not known answer no success.
  wm.players[0].globalPosition = UnknownVector3D;
  EXPECT_FALSE(p.FollowObject(BALL, 1.0f));
  ExpectRequest(p, kNoRequest);
}

TEST(ThereIsObstacle, APlayerSeenJustNowCloseAheadExceptTheLastOpponent) {
  const struct {
    const char* name;
    VisionObject object;
    double seenAgoS;
    PolarVector3D polar;
    bool obstacle;
  } cases[] = {
      {"team-mate close ahead", TEAMMATE_2, 0, {0.9f, 9, 0}, true},
      {"opponent 10 close ahead", OPPONENT_10, 0.05, {0.9f, -9, 0}, true},
      {"seen 0.06 s ago", TEAMMATE_2, 0.06, {0.9f, 0, 0}, false},
      {"1 m away", TEAMMATE_2, 0, {1, 0, 0}, false},
      {"10 degrees off", OPPONENT_1, 0, {0.5f, 10, 0}, false},
      {"opponent 11 is not looked at", OPPONENT_11, 0, {0.5f, 0, 0}, false},
      {"the ball is no obstacle", BALL, 0, {0.5f, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    SeeAt(p, c.object, c.seenAgoS, c.polar);
    EXPECT_EQ(c.obstacle, p.ThereIsObstacle());
  }
}

TEST(MovementSkills, TheShotDoesNothingAndNoSafeTargetIsKnown) {
  TestPlayer p(kTeam);
  p.ShootTo(BALL);
  ExpectRequest(p, kNoRequest);
  EXPECT_TRUE(p.TakeCommands().empty());
  const PolarVector2D safe = p.FindLocalSafeTarget(Vector2D(1, 1));
  EXPECT_TRUE(IsUnknown(safe.distance));
  EXPECT_TRUE(IsUnknown(safe.angle));
}

}  // namespace
