// The per-cycle play: what each play mode makes a player do, the once-per-entry beam,
// the election as play runs it, and the goalie.
#include "player/Player.h"

#include "support/FieldScene.h"
#include "support/GoalieDiveCases.h"
#include "support/GoalieWithoutFix.h"
#include "support/LogCapture.h"
#include "support/SyntheticView.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr int kTurnRight = 1, kUTurnRight = 2;

// A trajectory request: type, gain, forward.
struct Request {
  int type;
  double gain;
  int forward;
};

std::string TeamFormations() {
  std::ifstream in(std::string(VENDRIK_FIXTURE_DIR) + "/team/formations.conf");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A player of the team fixture with uniform number `unum`, seeing the field from a pose
// facing the opponent goal: every landmark and the ball, each perception 20 ms later.
class Scene {
 public:
  Scene(int unum, Vector3D camera, float neckYawDeg = 0) : player(kTeam, TeamFormations()) {
    pose_.camera = camera;
    pose_.neckYawDeg = neckYawDeg;
    player.Feed("(GS (unum " + std::to_string(unum) + ") (team left))");
  }

  // One perception in `mode` with the ball at `ball` (world frame), then any items.
  void See(const std::string& mode, const Vector3D& ball, const std::string& items = "") {
    ++cycle_;
    const SyntheticView view(pose_);
    std::vector<std::string> seen;
    for (const char* landmark : {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"}) {
      seen.push_back(view.Landmark(landmark));
    }
    seen.push_back(view.Ball(ball));
    char gameState[96];
    std::snprintf(gameState, sizeof gameState, "(GS (t %.2f) (pm %s))", 1 + 0.02 * cycle_, mode.c_str());
    ASSERT_TRUE(player.Feed(view.Message(10 + 0.02 * cycle_, seen) + gameState + items +
                            "(ACC (n torso) (a 0.00 0.00 9.81))"));
  }
  float GameTime() const { return static_cast<float>(1 + 0.02 * cycle_); }

  TestPlayer player;

 private:
  TruePose pose_;
  int cycle_ = 0;
};

struct Cycle {
  std::string commands;
  ActionTypeBase pending = ActionTypeBase::None();
  bool Says() const { return commands.find("(say `1") != std::string::npos; }
  bool Beams() const { return commands.find("(beam ") != std::string::npos; }
  bool MovesHead() const { return commands.find("(he1 ") != std::string::npos; }
  // A request dropped by a stop keeps its type and loses its system.
  bool Requests() const { return pending.systemId != -1; }
};

Cycle PlayOnce(Scene& scene, const std::string& mode, const Vector3D& ball = Vector3D(0, 0, 0.04f)) {
  scene.See(mode, ball);
  scene.player.Play();
  Cycle cycle;
  cycle.commands = scene.player.TakeCommands();
  cycle.pending = scene.player.TakePending();
  return cycle;
}

}  // namespace

TEST(Play, EachPlayModeTakesItsBranch) {
  enum Branch { ELECTION, BEAM, WALK };
  const struct {
    int mode;
    const char* name;  // server name for the left side; empty: set directly
    Branch branch;
  } cases[] = {
      {0, "BeforeKickOff", BEAM},     {1, "KickOff_Left", ELECTION},     {2, "KickOff_Right", WALK},
      {3, "PlayOn", ELECTION},        {4, "KickIn_Left", ELECTION},      {5, "KickIn_Right", WALK},
      {6, "corner_kick_left", ELECTION}, {7, "corner_kick_right", WALK}, {8, "goal_kick_left", ELECTION},
      {9, "goal_kick_right", WALK},   {10, "free_kick_left", ELECTION},  {11, "free_kick_right", WALK},
      {12, "Goal_Left", BEAM},        {13, "Goal_Right", BEAM},          {14, "offside_left", WALK},
      {15, "offside_right", ELECTION}, {16, "GameOver", WALK},           {17, "unknown", WALK},
      {18, "", WALK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Field player 3, 3.9 m from its home, nothing heard.
    Scene scene(3, Vector3D(-1, -4, 0.54f));
    std::vector<Cycle> cycles;
    for (int i = 0; i < 6; ++i) {
      scene.See(c.name[0] != '\0' ? c.name : "PlayOn", Vector3D(0, 0, 0.04f));
      if (c.name[0] == '\0') scene.player.WM().playMode = c.mode;
      ASSERT_EQ(c.mode, scene.player.WM().playMode);
      scene.player.Play();
      Cycle cycle;
      cycle.commands = scene.player.TakeCommands();
      cycle.pending = scene.player.TakePending();
      cycles.push_back(cycle);
      EXPECT_EQ(c.mode, scene.player.lastPlayMode);
    }
    for (std::size_t i = 0; i < cycles.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const Cycle& cycle = cycles[i];
      EXPECT_EQ(c.branch == ELECTION, cycle.MovesHead()) << cycle.commands;
      // Five cycles of two election steps, the take-over at the first step of the sixth.
      EXPECT_EQ(c.branch == ELECTION && i == 5, cycle.Says()) << cycle.commands;
      EXPECT_EQ(c.branch == BEAM && i == 0, cycle.Beams()) << cycle.commands;
      EXPECT_EQ(c.branch != BEAM, cycle.Requests());
    }
  }
}

TEST(Play, BeforeKickOffTakesTheIdlePoseAndBeamsHomeOncePerEntry) {
  LogCapture log({2, 10});
  Scene scene(2, Vector3D(-1, -4, 0.54f));
  EXPECT_EQ("(beam -2.00 1.00 0.00)", PlayOnce(scene, "BeforeKickOff").commands);
  EXPECT_TRUE(log.Contains("going to state : 11"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ("", PlayOnce(scene, "BeforeKickOff").commands);
  PlayOnce(scene, "KickOff_Right");
  EXPECT_EQ("(beam -2.00 1.00 0.00)", PlayOnce(scene, "BeforeKickOff").commands);
  // After a goal of either side, once again.
  PlayOnce(scene, "PlayOn");
  EXPECT_TRUE(PlayOnce(scene, "Goal_Right").Beams());
  EXPECT_FALSE(PlayOnce(scene, "Goal_Right").Beams());
}

TEST(Play, APlayerBeyondTheFormationNeverBeams) {
  LogCapture log({2});
  Scene scene(7, Vector3D(-1, -4, 0.54f));
  EXPECT_FALSE(PlayOnce(scene, "BeforeKickOff").Beams());
  EXPECT_TRUE(log.Contains("No home position to beam to"));
  EXPECT_FALSE(PlayOnce(scene, "Goal_Left").Beams());
}

TEST(Play, AFollowerThatKeepsHearingABetterCostResignsInTheSixthCycle) {
  Scene scene(3, Vector3D(-4, -1.5f, 0.54f));
  scene.player.isBallFollower = true;
  scene.player.hit = 10;
  std::vector<bool> says;
  for (int i = 0; i < 8; ++i) {
    char hear[96];
    std::snprintf(hear, sizeof hear, "(hear %s %.2f 30.00 `1100)", kTeam, scene.GameTime() + 0.02);
    scene.See("PlayOn", Vector3D(0, 0, 0.04f), hear);
    scene.player.Play();
    says.push_back(scene.player.TakeCommands().find("(say `1") != std::string::npos);
  }
  EXPECT_EQ((std::vector<bool>{true, true, true, true, true, false, false, false}), says);
  EXPECT_FALSE(scene.player.isBallFollower);
}

TEST(Play, TheGoalieNeverRunsForFollowerAndSaysNothing) {
  Scene scene(1, Vector3D(-8.5f, 0, 0.54f));
  for (int i = 0; i < 30; ++i) {
    const Cycle cycle = PlayOnce(scene, "PlayOn", Vector3D(-6, 0, 0.04f));
    EXPECT_FALSE(cycle.Says()) << i;
  }
  EXPECT_FALSE(scene.player.isBallFollower);
  EXPECT_EQ(0, scene.player.hit);
}

TEST(Goalie, DivesToTheSideTheKickedBallCrosses) {
  for (const GoalieDiveCase& c : kGoalieDiveCases) {
    SCOPED_TRACE(c.name);
    LogCapture log({10});
    Scene scene(1, Vector3D(-8.5f, 0, 0.54f));
    PlayOnce(scene, "PlayOn", c.FirstSighting());
    const Cycle cycle = PlayOnce(scene, "PlayOn", c.LastSighting());
    if (c.requestsNothing) {
      EXPECT_FALSE(cycle.Requests());
    }
    if (c.dive != nullptr) {
      EXPECT_TRUE(log.Contains(std::string("going to state : ") + c.dive)) << log.Text();
    } else {
      EXPECT_FALSE(log.Contains("going to state : 15") || log.Contains("going to state : 16")) << log.Text();
    }
  }
}

TEST(Goalie, ClearsTheBallWhenBeyondItBeforeAnyDive) {
  LogCapture log({10});
  // The goalie stands at x -6; the ball, behind it, moves toward its lateral line and
  // would cross it 0.5 m to its left.
  Scene scene(1, Vector3D(-6, 0, 0.54f));
  PlayOnce(scene, "PlayOn", Vector3D(-6.7f, 0.5f, 0.04f));
  const Cycle cycle = PlayOnce(scene, "PlayOn", Vector3D(-6.5f, 0.5f, 0.04f));
  EXPECT_FALSE(log.Contains("going to state : 15") || log.Contains("going to state : 16"));
  EXPECT_TRUE(cycle.Requests());
}

TEST(Goalie, ClearsTheBallOnlyFromInsideItsGoalArea) {
  // The ball 0.12 m ahead; the far left flag lies 19 degrees to the left, beyond the 10
  // degrees of kick distance 100: the second cycle turns around the ball toward it.
  const struct {
    const char* name;
    float x;  // of the goalie; the ball lies 0.12 m ahead of it
    bool clears;
  } cases[] = {{"in the goal area", -8, true}, {"just outside it", -6.8f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(1, Vector3D(c.x, 0, 0.54f));
    const Vector3D ball(c.x + 0.12f, 0, 0.04f);
    const LogCapture log({20});
    PlayOnce(scene, "PlayOn", ball);  // walks to the ball, or on to its place
    const Cycle cycle = PlayOnce(scene, "PlayOn", ball);
    EXPECT_EQ(c.clears, log.Contains("acquired"));
    if (c.clears) {
      EXPECT_EQ(ActionTypeBase(kUTurnRight, TrajectoryAction::TRAJ_SYSTEM_ID, 1), cycle.pending);
      EXPECT_EQ(40, TrajectoryAction::gain);
    }
  }
}

TEST(Goalie, AfterSevenSecondsWithoutAFixItLooksAtTheirLeftPost) {
  // The goalie sees only their left post, 20 degrees to its right, and the ball, 20
  // degrees to its left: too little for a fix.
  const double toPost = std::atan2(1.05, 17.0) * RAD_TO_DEG;
  const TruePose pose = StandingAt(-8, 0, static_cast<float>(toPost + 20));
  const double toBall = (toPost + 40) * DEG_TO_RAD;
  const Vector3D ball(-8 + 3 * static_cast<float>(std::cos(toBall)), 3 * static_cast<float>(std::sin(toBall)), 0.04f);
  const struct {
    double sinceFix;
    const char* neck;
  } cases[] = {{6.9, "(he1 4)"}, {7.1, "(he1 -4)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sinceFix);
    TestPlayer p(kTeam);
    FeedGoalieWithoutFix(p, pose, ball, c.sinceFix);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(-20, p.WM().objects[GOAL_LEFT_THEM]->localPolar.theta, 0.1);
    ASSERT_NEAR(20, p.WM().ball.localPolar.theta, 0.1);
    p.TakeCommands();
    const LogCapture log({20});
    p.GoaliePlay();
    EXPECT_NE(std::string::npos, p.TakeCommands().find(c.neck));
  }
}

TEST(Play, AtItsPlaceTheBodyTurnsTowardAHeadTurnedBeyondTheRolesLimit) {
  // Beyond 45 degrees for the second field role (player 4, not yet the follower), beyond
  // 30 for the goalie: at its strategic position, "TurnRight" at gain 30, forward for a
  // head turned right. Away from it the walk goes on whatever the head: turning back to
  // the head there undid the walk's turn, and the robot spun on the spot. Player 4's place
  // is (-1, -3), the goalie's (-8.5, 0); the third cycle counts, as a walk arrives in two.
  constexpr int kWalk = 0;
  const Request kStands{-1, 0, 0};
  const struct {
    const char* name;
    int unum;
    Vector3D camera;
    float neckDeg;
    Request request;
  } cases[] = {
      {"second role at its place, 50 left", 4, {-0.7f, -3, 0.54f}, 50, {kTurnRight, 30, 0}},
      {"second role at its place, 50 right", 4, {-0.7f, -3, 0.54f}, -50, {kTurnRight, 30, 1}},
      {"second role at its place, 40 left: stands", 4, {-0.7f, -3, 0.54f}, 40, kStands},
      {"second role 3 m behind its place, 50 left: the walk", 4, {-4, -3, 0.54f}, 50, {kWalk, 45, 1}},
      {"goalie at its place, 35 left", 1, {-8.2f, 0, 0.54f}, 35, {kTurnRight, 30, 0}},
      {"goalie at its place, 35 right", 1, {-8.2f, 0, 0.54f}, -35, {kTurnRight, 30, 1}},
      {"goalie 2 m ahead of its place, 35 left: the walk, backward", 1, {-6.5f, 0, 0.54f}, 35, {kWalk, 45, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(c.unum, c.camera, c.neckDeg);
    PlayOnce(scene, "PlayOn");
    PlayOnce(scene, "PlayOn");
    const Cycle cycle = PlayOnce(scene, "PlayOn");
    if (c.request.type < 0) {
      EXPECT_FALSE(cycle.Requests());
      continue;
    }
    EXPECT_EQ(ActionTypeBase(c.request.type, TrajectoryAction::TRAJ_SYSTEM_ID, c.request.forward), cycle.pending);
    EXPECT_EQ(c.request.gain, TrajectoryAction::gain);
  }
}

TEST(Play, TheFollowerDribblesBesideAGoalPostAndLooksForTheirLeftPostLongUnseen) {
  // The ball lies 0.12 m straight ahead; the second cycle finds it acquired and decides
  // by the point 30 degrees beside the post, or by the goal's middle where that is nearer
  // the post and both posts are in view. The second perception comes `unseenS` after the
  // first, without their left post when that is not 0.02.
  const struct {
    const char* name;
    int unum;  // 2: the second field role; 3: the default one
    Vector3D camera;  // x, y of the robot
    VisionObject post;
    float postBearingDeg;
    double unseenS;
    const char* banner;
    bool looksAtBall;
  } cases[] = {
      // The second role: 30 degrees right of their left post, kick distance 100, so a
      // kick once within 10 degrees; the head on the ball. From the centre spot that
      // point is 4 m beside the goal, and the aim is the goal's middle.
      {"second role at the centre, their left post at 30 degrees: the middle is 23 degrees off", 2, {0, 0, 0},
       GOAL_LEFT_THEM, 30, 0.02, "> UTURN", true},
      {"second role at the centre, facing the goal's middle", 2, {0, 0, 0}, GOAL_LEFT_THEM, 6.66f, 0.02,
       "> FINAL KICK", true},
      {"second role 2 m before the goal, their left post at 30 degrees", 2, {7, 0, 0}, GOAL_LEFT_THEM, 30, 0.02,
       "> FINAL KICK", true},
      {"second role, their left post unseen for 5.1 s: the point beside it", 2, {0, 0, 0}, GOAL_LEFT_THEM, 30, 5.1,
       "> FINAL KICK", true},
      // The default role with the ball in the middle (formation 2) or in their third
      // (4): 30 degrees left of their right post, kick distance 3.0.
      {"default, middle, their right post 9 m away at -5 degrees", 3, {0, 0, 0}, GOAL_RIGHT_THEM, -5, 0.02,
       "> FINAL WALK", true},
      {"default, theirs, their right post 2.5 m away", 3, {6.5f, -1.05f, 0}, GOAL_RIGHT_THEM, -30, 0.02,
       "> FINAL KICK", true},
      {"default, their left post unseen for 4.9 s", 3, {0, 0, 0}, GOAL_RIGHT_THEM, -30, 4.9, "> FINAL WALK", true},
      {"default, their left post unseen for 5.1 s: the head looks for it", 3, {0, 0, 0}, GOAL_RIGHT_THEM, -30, 5.1,
       "> FINAL WALK", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    // Heading chosen so that the post lies at the wanted bearing.
    const Vector3D post = c.post == GOAL_LEFT_THEM ? Vector3D(9, 1.05f, 0.8f) : Vector3D(9, -1.05f, 0.8f);
    const double heading = std::atan2(post.y - c.camera.y, post.x - c.camera.x) * RAD_TO_DEG - c.postBearingDeg;
    const Vector3D ball(c.camera.x + 0.12f * static_cast<float>(std::cos(heading * DEG_TO_RAD)),
                        c.camera.y + 0.12f * static_cast<float>(std::sin(heading * DEG_TO_RAD)), 0.04f);
    const TruePose pose = StandingAt(c.camera.x, c.camera.y, static_cast<float>(heading));
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10, "PlayOn", ball, c.unum)));
    ASSERT_NEAR(c.postBearingDeg, p.WM().objects[c.post]->localPolar.theta, 0.1);
    p.isBallFollower = true;
    p.hit = 10;
    const LogCapture log({20});
    p.Play();  // walks to the ball
    const std::string unseen = c.unseenS > 0.02 ? "G1R" : "";
    ASSERT_TRUE(p.Feed(FieldScene(pose, 10 + c.unseenS, "PlayOn", ball, 0, unseen)));
    p.TakeCommands();
    p.Play();
    EXPECT_TRUE(log.Contains("acquired"));
    EXPECT_TRUE(log.Contains(c.banner)) << log.Text();
    EXPECT_EQ(c.looksAtBall, p.TakeCommands().find("(he1 0)") != std::string::npos);
  }
}

TEST(Play, TheDribblingTestBeamsAndTakesItsPoseOnlyOnItsFirstCall) {
  LogCapture log({10});
  Scene scene(3, Vector3D(-1, -4, 0.54f));
  scene.See("PlayOn", Vector3D(0, 0, 0.04f));
  scene.player.TestPlay();
  EXPECT_EQ("(beam -4.26 -2.50 0.00)", scene.player.TakeCommands().substr(0, 23));
  EXPECT_TRUE(log.Contains("going to state : 11"));
  scene.See("PlayOn", Vector3D(0, 0, 0.04f));
  scene.player.TestPlay();
  EXPECT_EQ(std::string::npos, scene.player.TakeCommands().find("(beam "));
}
