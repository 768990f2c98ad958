// Build A's turn decision, walking forms and ball skills, driven by hand: each call's
// request, gain and direction, and the memory the skills keep between calls.
#include "player/Player.h"

#include "support/LogCapture.h"
#include "variants/build-a/player/BuildAPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A field point at horizontal distance `distance` and bearing `bearingDeg` from a robot
// standing at (x, y) with the given heading, on the ground.
Vector2D PointAt(float x, float y, float headingDeg, float distance, float bearingDeg) {
  const double a = (headingDeg + bearingDeg) * DEG_TO_RAD;
  return Vector2D(static_cast<float>(x + distance * std::cos(a)), static_cast<float>(y + distance * std::sin(a)));
}

// The ball on the ground at horizontal distance and bearing from a robot at `pose`.
std::string BallAt(const TruePose& pose, float distance, float bearingDeg) {
  const Vector2D p = PointAt(pose.camera.x, pose.camera.y, pose.headingDeg, distance, bearingDeg);
  return SyntheticView(pose).Ball(Vector3D(p.x, p.y, 0.04f));
}

void ExpectRequest(BuildAPlayer::Request actual, int type, double gain, int forward) {
  EXPECT_EQ(type, actual.type);
  EXPECT_NEAR(gain, actual.gain, 1e-5);
  EXPECT_EQ(forward, actual.forward);
}

}  // namespace

// Reaches protected members of Player by name: detects whether one exists.
struct FollowerStateProbe : Player {
  template <class T>
  static std::true_type HasFlag(decltype(&T::isBallFollower));
  template <class T>
  static std::false_type HasFlag(...);
  template <class T>
  static std::true_type HasCount(decltype(&T::hit));
  template <class T>
  static std::false_type HasCount(...);
  static constexpr bool flag = decltype(HasFlag<FollowerStateProbe>(nullptr))::value;
  static constexpr bool count = decltype(HasCount<FollowerStateProbe>(nullptr))::value;
};

TEST(BuildAPlayer, KeepsNoFollowerState) {
  // The election has no memory: neither build B's follower flag nor its count exists.
  EXPECT_FALSE(FollowerStateProbe::flag);
  EXPECT_FALSE(FollowerStateProbe::count);
}

TEST(TurnNeeded, StartsAbove30AndStopsBelow12) {
  struct Step {
    float angle;
    int turn;  // returned
  };
  struct Case {
    const char* name;
    bool backward;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"front: 29 is no turn, 31 starts, 11 stops", false, {{29, 0}, {31, 31}, {20, 20}, {12.5f, 12}, {11, 0}, {20, 0}}},
      {"front: the other side, truncated", false, {{-45.9f, -45}, {-12.9f, -12}, {-11.9f, 0}}},
      {"front: a target behind is turned to with the front", false, {{-150, -150}, {170, 170}}},
      {"back: -120 is a back turn of 60", true, {{-120, 60}, {-150, 30}, {-170, 0}}},
      {"back: 120 the other way", true, {{120, -60}}},
      {"back: beyond 150 no turn starts, under way it goes on", true, {{155, 0}, {100, -80}, {160, -20}, {169, 0}}},
      {"back: ahead it turns with the front", true, {{31, 31}, {-89.5f, -89}, {-11, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildAPlayer p;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.angle);
      EXPECT_EQ(s.turn, p.TurnNeeded(PolarVector2D(5, s.angle), 0.1f, c.backward));
      EXPECT_EQ(s.turn, p.turnDirection);
    }
  }
}

// The server's angles are read as whatever finite number a message holds, and a bearing
// beyond every int cannot be made a whole number of degrees as it is.
TEST(TurnNeeded, ABearingBeyondAnyWholeNumberTurnsTheWayItPoints) {
  for (const float angle : {3e9f, -3e9f, 1e30f, -1e30f}) {
    SCOPED_TRACE(angle);
    BuildAPlayer p;
    const int turn = p.TurnNeeded(PolarVector2D(5, angle), 0.1f, false);
    EXPECT_EQ(angle > 0, turn > 0) << turn;
    EXPECT_NE(0, turn);
  }
}

TEST(TurnNeeded, TellsEachDecisionAtLevel11) {
  LogCapture log({11});
  BuildAPlayer p;
  p.TurnNeeded(PolarVector2D(0, 40), 0.1f, false);
  p.TurnNeeded(PolarVector2D(0, 5), 0.1f, false);
  p.TurnNeeded(PolarVector2D(0, -120), 0.1f, true);
  p.TurnNeeded(PolarVector2D(0, 175), 0.1f, true);
  p.TurnNeeded(PolarVector2D(0, 3), 0.1f, true);
  EXPECT_EQ((std::vector<std::string>{"turning to 40", "stopped at turning to 40", "turning backward to 60",
                                      "stopped at backward turning to 0", "stopped at turning to 0"}),
            log.Lines());
}

TEST(MoveToPointWithHeading, TurnsAt35AndWalksAt50TowardThePoint) {
  const TruePose pose = Standing(-4, 1, 30);
  struct Case {
    const char* name;
    float bearingDeg;
    int type, forward;
  };
  const Case cases[] = {
      {"ahead: walk", 10, WALK, 1},
      {"to the left: TurnRight reversed", 60, TURN_RIGHT, 0},
      {"to the right: TurnRight", -60, TURN_RIGHT, 1},
      {"behind and a little left: a back turn, clockwise", 140, TURN_RIGHT, 1},
      {"straight behind: walk backward", 175, WALK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildAPlayer p;
    ASSERT_TRUE(p.Feed(SceneAt(pose, 20)));
    EXPECT_FALSE(p.MoveTo(PointAt(-4, 1, 30, 3, c.bearingDeg), 0, 1.0f));
    const BuildAPlayer::Request r = p.TakeRequest();
    ExpectRequest(r, c.type, c.type == WALK ? 50 : 35, c.forward);
  }
}

TEST(MoveToPointWithHeading, ArrivesByTheDistanceOfTheCameraAboutAsFarAs087OnTheGround) {
  LogCapture log({10, 12});
  const TruePose pose = Standing(-2, -1, 0);
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed(SceneAt(pose, 20)));
  // 0.88 m away on the ground is 1.01 m from the camera 0.5 m up: still walking.
  EXPECT_FALSE(p.MoveTo(Vector2D(-2 + 0.88f, -1), 0, 1.0f));
  ExpectRequest(p.TakeRequest(), WALK, 50, 1);
  EXPECT_TRUE(log.Contains("moving toward safe target pol( 1.01"));
  EXPECT_TRUE(log.Contains("I need to Walk for distance 1.01"));
  // 0.86 m: 0.995 m, arrived, and facing the heading already: the Idle pose at gain 10.
  EXPECT_TRUE(p.MoveTo(Vector2D(-2 + 0.86f, -1), 0, 1.0f));
  EXPECT_TRUE(log.Contains("we are here, just let adjust direction "));
  EXPECT_TRUE(log.Contains("going to state : 11"));
  EXPECT_DOUBLE_EQ(10, TrajectoryAction::gain);
  EXPECT_TRUE(log.Contains("I reached target : -1.14 -1"));
}

TEST(MoveToPointWithHeading, TurnsTowardTheHeadingUntilBelow12Degrees) {
  // At the point, facing 40 degrees right of the heading 0: the heading lies to the left,
  // so TurnRight is played reversed, counter-clockwise, until the error is below 12.
  struct Step {
    float facingDeg;
    bool arrived;
    int forward;  // of the turn, when not arrived
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"heading to the left", {{-40, false, 0}, {-20, false, 0}, {-11, true, 0}}},
      {"heading to the right", {{40, false, 1}, {13, false, 1}, {5, true, 0}}},
      {"within 30 no turn starts", {{25, true, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({10, 12});
    BuildAPlayer p;
    double time = 20;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.facingDeg);
      ASSERT_TRUE(p.Feed(SceneAt(Standing(1, 2, s.facingDeg), time += 0.02)));
      EXPECT_EQ(s.arrived, p.MoveTo(Vector2D(1.3f, 2), 0, 1.0f));
      const BuildAPlayer::Request r = p.TakeRequest();
      if (s.arrived) {
        EXPECT_DOUBLE_EQ(10, TrajectoryAction::gain);  // the Idle pose
      } else {
        ExpectRequest(r, TURN_RIGHT, 35, s.forward);
      }
    }
    EXPECT_EQ(c.steps.size() > 1, log.Contains("I need to turn (left = "));
  }
}

TEST(MoveToPointWithHeading, StandsWhileItsOwnPositionIsUnknown) {
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed("(time (now 20))(GS (t 10) (pm PlayOn))"));
  p.SetAction(TrajectoryAction(WALK, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
  EXPECT_FALSE(p.MoveTo(Vector2D(0, 0), 0, 1.0f));
  EXPECT_EQ(-1, p.TakeRequest().type);  // the walk asked for before is dropped too
  EXPECT_FALSE(p.MoveTo(Vector2D(0, 0)));
  EXPECT_EQ(-1, p.TakeRequest().type);
  // Nor toward a point that is not known (a uniform number beyond the formation).
  ASSERT_TRUE(p.Feed(SceneAt(Standing(-2, 0, 0), 21)));
  EXPECT_FALSE(p.MoveTo(UnknownVector2D, 0, 1.0f));
  EXPECT_EQ(-1, p.TakeRequest().type);
  EXPECT_EQ(0, p.turnDirection);
}

TEST(MoveToPlace, BeyondTwoMetresTurnsBeyond20UntilBelow10ElseWalksAt50) {
  LogCapture log({22});
  BuildAPlayer p;
  const TruePose pose = Standing(-5, 0, 0);
  struct Step {
    float bearingDeg;
    int type, forward;
  };
  const Step steps[] = {{19, WALK, 1}, {21, TURN_RIGHT, 0}, {11, TURN_RIGHT, 0}, {9, WALK, 1}, {-25, TURN_RIGHT, 1}};
  double time = 20;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.bearingDeg);
    ASSERT_TRUE(p.Feed(SceneAt(pose, time += 0.02, {BallAt(pose, 1, 50)})));
    EXPECT_FALSE(p.MoveTo(PointAt(-5, 0, 0, 4, s.bearingDeg)));
    ExpectRequest(p.TakeRequest(), s.type, s.type == WALK ? 50 : 20, s.forward);
  }
  EXPECT_TRUE(log.Contains("Delta angle to ball : 50"));
  EXPECT_TRUE(log.Contains("Distance to Target  : 4.03"));
  EXPECT_TRUE(log.Contains("Delta angle \t\t  : -25"));
}

TEST(MoveToPlace, WithinTwoMetresFacesTheBallBeyond15UntilBelow8) {
  LogCapture log({10});
  BuildAPlayer p;
  const TruePose pose = Standing(-5, 0, 0);
  const Vector2D place = PointAt(-5, 0, 0, 1, 80);
  struct Step {
    float ballDeg;
    bool result;
    int type, forward;  // the request; IDLE for the pose
  };
  const Step steps[] = {{14, true, -1, 1},          {-16, false, TURN_RIGHT, 1}, {-9, false, TURN_RIGHT, 1},
                        {-7, true, IDLE, 1},        {10, true, -1, 1},           {16, false, TURN_RIGHT, 0}};
  double time = 20;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ballDeg);
    ASSERT_TRUE(p.Feed(SceneAt(pose, time += 0.02, {BallAt(pose, 3, s.ballDeg)})));
    const auto poses = [&log] {
      const std::vector<std::string> lines = log.Lines();
      return std::count(lines.begin(), lines.end(), "going to state : 11");
    };
    const auto posesBefore = poses();
    EXPECT_EQ(s.result, p.MoveTo(place));
    EXPECT_EQ(posesBefore + (s.type == IDLE ? 1 : 0), poses());
    if (s.type == IDLE) {
      EXPECT_DOUBLE_EQ(10, TrajectoryAction::gain);
    } else {
      const BuildAPlayer::Request r = p.TakeRequest();
      EXPECT_EQ(s.type, r.type);
      if (s.type != -1) ExpectRequest(r, s.type, 20, s.forward);
    }
  }
}

TEST(MoveToObject, ArrivesAtExactlyItsReachAndFacesTheObject) {
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed(SceneAt(Standing(-5, 0, 0), 20)));
  WorldModel& wm = p.WM();
  struct Step {
    float distance, bearingDeg;
    bool arrived;
    int type, forward;
  };
  const Step steps[] = {
      {0.61f, 0, false, WALK, 1},       // beyond the reach: walk at 50
      {0.61f, -40, false, TURN_RIGHT, 1},  // a turn at 35 toward it
      {0.6f, -20, false, TURN_RIGHT, 1},   // at the reach, the turn goes on, toward it
      {0.6f, -5, true, -1, 1},          // arrived
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.bearingDeg);
    wm.ball.localPolar = PolarVector3D(s.distance, s.bearingDeg, 0);
    EXPECT_EQ(s.arrived, p.MoveTo(BALL, 0.6f));
    const BuildAPlayer::Request r = p.TakeRequest();
    if (s.type == -1) {
      EXPECT_DOUBLE_EQ(10, TrajectoryAction::gain);  // the Idle pose
    } else {
      ExpectRequest(r, s.type, s.type == WALK ? 50 : 35, s.forward);
    }
  }
  // An object never seen: no walk.
  EXPECT_FALSE(p.MoveTo(OPPONENT_3, 0.6f));
  EXPECT_EQ(-1, p.TakeRequest().type);
}

TEST(GoBehind, CirclesTheReachedObjectUntilBothOpponentPostsLieAhead) {
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed(SceneAt(Standing(-5, 0, 0), 20)));
  WorldModel& wm = p.WM();
  wm.ball.localPolar = PolarVector3D(0.3f, -2, 0);
  wm.ball.lastSeenTime = wm.currentTime;
  // Both posts ahead (the two-landmark view above): true, circling toward the ball's side.
  EXPECT_TRUE(p.GoBehind(BALL, 0.4f, 99));
  ExpectRequest(p.TakeRequest(), UTURN_RIGHT, 40, 1);
  wm.objects[GOAL_LEFT_THEM]->localPolar.theta = 31;
  EXPECT_FALSE(p.GoBehind(BALL, 0.4f, 99));
  ExpectRequest(p.TakeRequest(), UTURN_RIGHT, 40, 1);
  // The object lost for over 7 s: circle reversed, false.
  wm.ball.lastSeenTime = wm.currentTime - 7.5f;
  EXPECT_FALSE(p.GoBehind(BALL, 0.4f, 99));
  ExpectRequest(p.TakeRequest(), UTURN_RIGHT, 40, 0);
  // Not reached yet: only the walk.
  wm.ball.localPolar = PolarVector3D(0.5f, 0, 0);
  EXPECT_FALSE(p.GoBehind(BALL, 0.4f, 99));
  ExpectRequest(p.TakeRequest(), WALK, 50, 1);
}

TEST(FindLocalSafeTarget, GivesThePointAsSeenFromTheCamera) {
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed(SceneAt(Standing(-3, 2, 90), 20)));
  // 2 m to the robot's right, on the ground 0.5 m below the camera.
  const PolarVector2D target = p.FindLocalSafeTarget(Vector2D(-1, 2));
  EXPECT_NEAR(std::sqrt(4.25), target.distance, 1e-4);
  EXPECT_NEAR(-90, target.angle, 1e-3);
}

// ---- Dribbling --------------------------------------------------------------------------

namespace {

// A hand-set scene for the ball skills at server time 30: the ball and the target post
// GOAL_RIGHT_THEM, each {distance, bearing}, the post last seen `postAgeS` ago.
void SetBallAndPost(BuildAPlayer& p, PolarVector2D ball, PolarVector2D post, float postAgeS = 0) {
  WorldModel& wm = p.WM();
  wm.currentTime = 30;
  wm.ball.localPolar = PolarVector3D(ball.distance, ball.angle, -40);
  wm.ball.lastSeenTime = 30;
  BaseObject& goal = *wm.objects[GOAL_RIGHT_THEM];
  goal.localPolar = PolarVector3D(post.distance, post.angle, 2);
  goal.lastSeenTime = 30 - postAgeS;
}

}  // namespace

TEST(DribleTo, ApproachesCirclesAndWalksTheBallByItsLimits) {
  struct Step {
    PolarVector2D ball, post;
    float postAgeS;
    int type, forward;
    double gain;  // 0: no request
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"far ball ahead: walk at 50", {{{2, 10}, {6, 10}, 0, WALK, 1, 50}}},
      {"nearer than 1 m: walk at 30 x d", {{{0.8f, 0}, {6, 10}, 0, WALK, 1, 24}}},
      {"approach turn beyond 15 until below 8, then a step with no request",
       {{{2, 16}, {6, 0}, 0, TURN_RIGHT, 0, 35}, {{2, 9}, {6, 0}, 0, TURN_RIGHT, 0, 35},
        {{2, 7}, {6, 0}, 0, -1, 1, 0}, {{2, 7}, {6, 0}, 0, WALK, 1, 50}}},
      {"at the ball a turn beyond 20 at gain 20", {{{0.5f, -21}, {6, -21}, 0, TURN_RIGHT, 1, 20}}},
      {"at the ball: the target off by more than 10 degrees, circle toward it",
       {{{0.4f, 0}, {6, 11}, 0, UTURN_RIGHT, 1, 40}, {{0.4f, 0}, {6, -11}, 0, UTURN_RIGHT, 0, 40}}},
      {"a target lost for 5 s: circle whatever the alignment", {{{0.4f, 5}, {3.5f, 8}, 5.1f, UTURN_RIGHT, 1, 40}}},
      {"aligned, target beyond the kick distance: walk at 40", {{{0.4f, 5}, {6, 8}, 2, WALK, 1, 40}}},
      {"circling holds the ordinary turns off until the walk",
       {{{0.4f, 0}, {6, 30}, 0, UTURN_RIGHT, 1, 40}, {{0.8f, 25}, {6, 30}, 0, WALK, 1, 24},
        {{0.8f, 25}, {6, 30}, 0, TURN_RIGHT, 0, 35}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildAPlayer p;
    for (const Step& s : c.steps) {
      SetBallAndPost(p, s.ball, s.post, s.postAgeS);
      p.DribleTo(GOAL_RIGHT_THEM, 4.0f);
      const BuildAPlayer::Request r = p.TakeRequest();
      if (s.gain == 0) {
        EXPECT_EQ(-1, r.type);
      } else {
        ExpectRequest(r, s.type, s.gain, s.forward);
      }
    }
  }
}

TEST(DribleTo, NeverWalksToABallItHasNotSeen) {
  BuildAPlayer p;
  p.SetAction(TrajectoryAction(WALK, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
  p.DribleTo(GOAL_RIGHT_THEM, 4.0f);
  EXPECT_EQ(-1, p.TakeRequest().type);
  EXPECT_FALSE(p.dribleTurns.turning);
}

TEST(ShootTo, KeepsItsOwnTurnsAndLimits) {
  BuildAPlayer p;
  // Approaching: a turn beyond 10 degrees at gain 20, and a walk at 20 beyond 1 m.
  SetBallAndPost(p, {2, 11}, {30, 0});
  p.ShootTo(GOAL_RIGHT_THEM);
  ExpectRequest(p.TakeRequest(), TURN_RIGHT, 20, 0);
  EXPECT_TRUE(p.shootTurns.turning);
  EXPECT_FALSE(p.dribleTurns.turning);
  SetBallAndPost(p, {2, 5}, {30, 0});
  p.ShootTo(GOAL_RIGHT_THEM);
  ExpectRequest(p.TakeRequest(), TURN_RIGHT, 20, 0);  // not yet below 4
  SetBallAndPost(p, {2, 3}, {30, 0});
  p.ShootTo(GOAL_RIGHT_THEM);
  EXPECT_EQ(-1, p.TakeRequest().type);
  SetBallAndPost(p, {2, 3}, {30, 0});
  p.ShootTo(GOAL_RIGHT_THEM);
  ExpectRequest(p.TakeRequest(), WALK, 20, 1);
  // At the ball (0.52 m): circling at gain 20.
  SetBallAndPost(p, {0.52f, 0}, {30, 12});
  p.ShootTo(GOAL_RIGHT_THEM);
  ExpectRequest(p.TakeRequest(), UTURN_RIGHT, 20, 1);
}
