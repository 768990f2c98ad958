// Build A's per-cycle play, driven by hand: the election from heard costs alone, the
// play-mode groups, head control, the hearing trace, the goalie nothing calls and the
// stand-up test.
#include "player/Player.h"

#include "support/LogCapture.h"
#include "variants/build-a/player/BuildAPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";

// The ball on the ground straight ahead of a level camera at 0.5 m, `distance` m from the
// camera.
std::string BallAhead(const TruePose& pose, float distance) {
  const float ground = std::sqrt(distance * distance - 0.46f * 0.46f);
  const double a = pose.headingDeg * DEG_TO_RAD;
  return SyntheticView(pose).Ball(Vector3D(static_cast<float>(pose.camera.x + ground * std::cos(a)),
                                           static_cast<float>(pose.camera.y + ground * std::sin(a)), 0.04f));
}

std::string Hear(float gameTime, const std::string& message) {
  char text[128];
  std::snprintf(text, sizeof text, "(hear %s %.2f 45 %s)", kTeam, gameTime, message.c_str());
  return text;
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(BuildAElection, AHeardLowerCostWithinHalfASecondSilencesTheFollower) {
  // The robot stands 3 m from the ball; a team-mate's cost 250 (2.5 m) heard at game
  // time `heardAt` counts while it lies within 0.5 s of the game time 10.
  const TruePose pose = Standing(-3, 0, 0);
  struct Case {
    const char* name;
    std::string heard;
    bool follower;
  };
  const Case cases[] = {
      {"nothing heard", "", true},
      {"a lower cost just heard", Hear(10, "`1250"), false},
      {"a lower cost heard 0.49 s before", Hear(9.51f, "`1250"), false},
      {"a lower cost heard 0.5 s before", Hear(9.5f, "`1250"), true},
      {"a higher cost", Hear(10, "`1301"), true},
      {"a garbled cost is skipped", Hear(10, "`1x"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({21});
    BuildAPlayer p;
    ASSERT_TRUE(p.Feed(SceneAt(pose, 20, {BallAhead(pose, 3)}) + c.heard));
    ASSERT_NEAR(3, p.WM().ball.localPolar.distance, 1e-4);
    p.Play();
    const std::string commands = p.TakeCommands();
    if (c.follower) {
      // The plain distance, and the line once for each of the two tests of the cycle.
      EXPECT_NE(std::string::npos, commands.find("(say `1300)")) << commands;
      EXPECT_EQ(2u, Count(log.Lines(), "I am Ball Follower"));
      // The follower goes for the ball: at 3 m, straight ahead, a walk at 50.
      const BuildAPlayer::Request r = p.TakeRequest();
      EXPECT_EQ(WALK, r.type);
      EXPECT_DOUBLE_EQ(50, r.gain);
    } else {
      EXPECT_EQ(std::string::npos, commands.find("(say")) << commands;
      EXPECT_EQ(0u, Count(log.Lines(), "I am Ball Follower"));
    }
  }
}

TEST(BuildAElection, ChangesFromOneCycleToTheNextWithoutDelay) {
  const TruePose pose = Standing(-3, 0, 0);
  BuildAPlayer p;
  const auto says = [&p] { return p.TakeCommands().find("(say `1") != std::string::npos; };
  ASSERT_TRUE(p.Feed(SceneAt(pose, 20.00, {BallAhead(pose, 3)}) + Hear(10, "`1250")));
  p.Play();
  EXPECT_FALSE(says());
  // The heard cost is still the last one, but it is 0.5 s old now.
  ASSERT_TRUE(p.Feed(SceneAt(pose, 20.50, {BallAhead(pose, 3)})));
  p.Play();
  EXPECT_TRUE(says());
  ASSERT_TRUE(p.Feed(SceneAt(pose, 20.52, {BallAhead(pose, 3)}) + Hear(10.52f, "`1299")));
  p.Play();
  EXPECT_FALSE(says());
}

TEST(BuildAElection, ThePlayerAheadOfTheBallAnnouncesItsPlainDistance) {
  // Build B would add 2 m for standing beyond the ball; build A says the distance.
  const TruePose pose = Standing(2, 0, 180);
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed(SceneAt(pose, 20, {BallAhead(pose, 3)})));
  ASSERT_GT(p.WM().objects[p.WM().myId]->globalPosition.x, p.WM().ball.globalPosition.x);
  p.Play();
  EXPECT_NE(std::string::npos, p.TakeCommands().find("(say `1300)"));
}

TEST(BuildAElection, TheFollowerDribblesByTheFormationItChose) {
  // Ball at x < -3 (formation 3): toward the left post, kick distance 100; elsewhere the
  // right post with 4.0. Both show at the ball, aligned: a kick or a walk at 40.
  struct Case {
    const char* name;
    float x;
    int type;
  };
  const Case cases[] = {{"formation 3", -6, KICK_LEFT}, {"formation 2", 0, WALK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildAPlayer p;
    const TruePose pose = Standing(c.x, 0, 0);
    ASSERT_TRUE(p.Feed(SceneAt(pose, 20, {BallAhead(pose, 0.48f)})));
    p.Play();
    EXPECT_EQ(c.x < -3 ? 3 : 2, p.formations.getFormation());
    WorldModel& wm = p.WM();
    // Put both posts 1 degree off the ball's bearing, 6 m away.
    for (VisionObject post : {GOAL_LEFT_THEM, GOAL_RIGHT_THEM}) {
      wm.objects[post]->localPolar = PolarVector3D(6, wm.ball.localPolar.theta + 1, 2);
      wm.objects[post]->lastSeenTime = wm.currentTime;
    }
    LogCapture log({10});
    p.Play();
    if (c.type == WALK) {
      const BuildAPlayer::Request r = p.TakeRequest();
      EXPECT_EQ(WALK, r.type);
      EXPECT_DOUBLE_EQ(40, r.gain);
    } else {
      // The kick's pose first; on its own thread the kick would follow.
      EXPECT_TRUE(log.Contains("going to state : 11")) << log.Text();
    }
  }
}

TEST(BuildAPlay, PlayModesFallIntoTheirGroups) {
  enum Group { ELECTION, BEAM, WALK_TO_PLACE };
  const struct {
    int mode;
    Group group;
  } cases[] = {{BEFORE_KICK_OFF, BEAM},     {KICK_OFF_US, ELECTION},        {KICK_OFF_THEM, WALK_TO_PLACE},
               {PLAY_ON, ELECTION},          {KICK_IN_US, ELECTION},         {KICK_IN_THEM, WALK_TO_PLACE},
               {CORNER_KICK_US, ELECTION},   {CORNER_KICK_THEM, WALK_TO_PLACE}, {GOAL_KICK_US, ELECTION},
               {GOAL_KICK_THEM, WALK_TO_PLACE}, {FREE_KICK_US, ELECTION},    {FREE_KICK_THEM, WALK_TO_PLACE},
               {GOAL_SCORED_US, BEAM},       {GOAL_SCORED_THEM, BEAM},       {OFFSIDE_US, WALK_TO_PLACE},
               {OFFSIDE_THEM, ELECTION},     {GAME_OVER, WALK_TO_PLACE},     {PLAY_MODE_UNKNOWN, WALK_TO_PLACE},
               {18, WALK_TO_PLACE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    LogCapture log({12, 22});
    BuildAPlayer p;
    const TruePose pose = Standing(-6, 3, 0);
    ASSERT_TRUE(p.Feed(SceneAt(pose, 20, {BallAhead(pose, 3)})));
    p.WM().playMode = c.mode;
    p.Play();
    const std::string commands = p.TakeCommands();
    const bool said = commands.find("(say ") != std::string::npos;
    const bool beamed = commands.find("(beam ") != std::string::npos;
    const bool headMoved = commands.find("(he1 ") != std::string::npos;
    EXPECT_EQ(c.group == ELECTION, said) << commands;
    EXPECT_EQ(c.group == BEAM, beamed) << commands;
    EXPECT_EQ(c.group != BEAM, headMoved) << commands;
    // The strategic walk is the walk with a final heading; the election's non-follower
    // walk (not here: nothing was heard) is the walk to the place.
    EXPECT_EQ(c.group == WALK_TO_PLACE, log.Contains("moving toward safe target ")) << log.Text();
    EXPECT_EQ(c.mode, p.lastPlayMode);
  }
}

TEST(BuildAPlay, BeamsHomeOncePerEntryIntoBeforeKickOffOrAGoal) {
  BuildAPlayer p;
  const TruePose pose = Standing(-6, 3, 0);
  double time = 20;
  const auto cycle = [&](int mode) {
    EXPECT_TRUE(p.Feed(SceneAt(pose, time += 0.02)));
    p.WM().playMode = mode;
    p.Play();
    return p.TakeCommands();
  };
  // Uniform number 1 is the first home of the formation, (-8, 0).
  EXPECT_NE(std::string::npos, cycle(BEFORE_KICK_OFF).find("(beam -8.00 0.00 0.00)"));
  EXPECT_EQ(std::string::npos, cycle(BEFORE_KICK_OFF).find("(beam"));
  EXPECT_EQ(0, p.OwnIndex());
  cycle(PLAY_ON);
  EXPECT_NE(std::string::npos, cycle(GOAL_SCORED_THEM).find("(beam -8.00 0.00 0.00)"));
  EXPECT_EQ(std::string::npos, cycle(GOAL_SCORED_THEM).find("(beam"));
  EXPECT_NE(std::string::npos, cycle(GOAL_SCORED_US).find("(beam"));
}

TEST(BuildAPlay, NeverBeamsToAHomeItDoesNotHave) {
  LogCapture log({2});
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed("(GS (unum 7) (team left))"));
  ASSERT_TRUE(p.Feed(SceneAt(Standing(-6, 3, 0), 20, {}, "BeforeKickOff")));
  p.Play();
  EXPECT_EQ(std::string::npos, p.TakeCommands().find("(beam"));
  EXPECT_TRUE(log.Contains("No home position to beam to"));
}

TEST(BuildADecideVision, FollowsASeenObjectAtSpeed3ElseSweepsByTheBall) {
  // Standing at (-3, 3): the field centre's direction, as the sweep takes it, is 45.
  struct Case {
    const char* name;
    VisionObject object;
    float objectBearingDeg;  // of the ball, seen now
    float ballAgeS;          // since the ball was last seen
    float panDeg;
    const char* sent;
  };
  const Case cases[] = {
      {"ball 6 degrees left of the head", BALL, 26, 0, 20, "(he1 3"},
      {"ball 6 degrees right of the head", BALL, 14, 0, 20, "(he1 -3"},
      {"ball within 5 degrees", BALL, 24, 0, 20, "(he1 0"},
      {"nothing to follow, ball seen 1 s ago: narrow sweep up", INVALID_OBJECT, 0, 1, 60, "(he1 3"},
      {"narrow sweep turns at 45 + 45", INVALID_OBJECT, 0, 1, 91, "(he1 0"},
      {"ball seen 3.1 s ago: wide sweep", INVALID_OBJECT, 0, 3.1f, 91, "(he1 3"},
      {"the ball itself, last seen 1 s ago, is swept for", BALL, 0, 1, 60, "(he1 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildAPlayer p;
    ASSERT_TRUE(p.Feed(SceneAt(Standing(-3, 3, 0), 20)));
    WorldModel& wm = p.WM();
    ASSERT_NEAR(45, wm.HorizontalAngleFrom(0, 0), 1e-3);
    wm.body.SetJointInfo("hj1", 0.02f, Body::FIRST_AXIS, c.panDeg);
    wm.ball.localPolar = PolarVector3D(2, c.objectBearingDeg, -10);
    wm.ball.lastSeenTime = wm.currentTime - c.ballAgeS;
    p.TakeCommands();
    p.DecideVision(c.object);
    EXPECT_EQ(0u, p.TakeCommands().find(c.sent));
  }
}

TEST(BuildAHearing, TracesEveryMessageDrainedAndEveryCostTaken) {
  LogCapture log({21});
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed("(time (now 20))(GS (t 10) (pm PlayOn))" + Hear(10, "`1245") + Hear(10, "hello")));
  p.UpdateTeaMInfos();
  EXPECT_EQ(2u, Count(log.Lines(), "Parsing new message..."));
  EXPECT_TRUE(log.Contains("new hearing : BallDistance: 245 Direction: 45 Time: 10")) << log.Text();
  ASSERT_TRUE(p.Feed("(time (now 20.02))(GS (t 10.02))" + Hear(10.02f, "`1-5")));
  p.UpdateTeaMInfos();
  EXPECT_EQ(3u, Count(log.Lines(), "Parsing new message..."));
  EXPECT_FLOAT_EQ(245, p.heardFollowerCost);
}

TEST(BuildAGoalie, DivesAsBuildBAndOtherwiseWalksToItsPlace) {
  // Crossings of a ball 3 m ahead that moves 0.2 m between two sightings 0.02 s apart,
  // by its direction of motion; the goalie stands at (-8.6, 0), the ball at x > -8.
  struct Case {
    const char* name;
    float directionDeg;
    int fall;  // -1: no dive
  };
  const Case cases[] = {{"crossing 0.5 m to the right", -180 + 9.46f, FALL_RIGHT},
                        {"crossing 0.5 m to the left", 180 - 9.46f, FALL_LEFT},
                        {"crossing 0.1 m: no request", 180 - 1.91f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({10});
    BuildAPlayer p;
    const TruePose pose = Standing(-8.6f, 0, 0);
    const double a = c.directionDeg * DEG_TO_RAD;
    const Vector3D before(static_cast<float>(-5.6 - 0.2 * std::cos(a)), static_cast<float>(-0.2 * std::sin(a)), 0.04f);
    const SyntheticView view(pose);
    ASSERT_TRUE(p.Feed(SceneAt(pose, 20.00, {view.Ball(before)})));
    p.GoaliePlay();
    p.TakeRequest();
    ASSERT_TRUE(p.Feed(SceneAt(pose, 20.02, {view.Ball(Vector3D(-5.6f, 0, 0.04f))})));
    const auto poses = [&log] {
      const std::vector<std::string> lines = log.Lines();
      return std::count_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("going to state : ", 0) == 0; });
    };
    const auto posesBefore = poses();
    p.GoaliePlay();
    if (c.fall < 0) {
      EXPECT_EQ(-1, p.TakeRequest().type);
      EXPECT_EQ(posesBefore, poses()) << log.Text();
    } else {
      EXPECT_TRUE(log.Contains("going to state : " + std::to_string(c.fall))) << log.Text();
      EXPECT_DOUBLE_EQ(30, TrajectoryAction::gain);
    }
  }
}

TEST(BuildAGoalie, ClearsOnlyByGoingBehindTheBallWhichItCannotReach) {
  LogCapture log({12});
  BuildAPlayer p;
  const TruePose pose = Standing(-8, 0.5f, 0);
  ASSERT_TRUE(p.Feed(SceneAt(pose, 20, {SyntheticView(pose).Ball(Vector3D(-7.5f, 0.5f, 0.04f))})));
  p.GoaliePlay();
  EXPECT_TRUE(log.Contains("going to remove ball"));
  // The ball 0.5 m ahead is farther than 0.2 m from the camera: a walk, never a kick.
  const BuildAPlayer::Request r = p.TakeRequest();
  EXPECT_EQ(WALK, r.type);
  EXPECT_DOUBLE_EQ(50, r.gain);
}

TEST(BuildATestPlay, BeamsOnceThenStandsUpFromBackAndFront) {
  LogCapture log({10});
  BuildAPlayer p;
  ASSERT_TRUE(p.Feed(SceneAt(Standing(-3, 0, 0), 20)));
  p.TestPlay();
  EXPECT_EQ(0u, p.TakeCommands().find("(beam -0.26 -2.50 0.00)"));
  p.TestPlay();
  EXPECT_EQ(std::string::npos, p.TakeCommands().find("(beam"));
  // Each call takes the pose before StandBack (Straight) and before StandFront (Idle);
  // hand-driven, with the agent not running, a stand-up stops there. The first call
  // also takes the Idle pose after its beam.
  EXPECT_EQ(2u, Count(log.Lines(), "going to state : 13"));
  EXPECT_EQ(3u, Count(log.Lines(), "going to state : 11"));
}
