#include "motion/StateBasedActionSystem.h"

#include "motion/ActionTypeBase.h"
#include "runtime/body/AgentBody.h"
#include "runtime/logging/Exception.h"
#include "runtime/body/NaoBot.h"
#include "runtime/world/WorldModel.h"
#include "support/LogCapture.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int WAVE = 0;  // run-once: Stand, Reach, Stand
constexpr int SWAY = 1;  // continuous: Stand, Reach, Stand, Reach ... until stopped
// Cycles within which every test motion ends many times over; a test that needs more
// has found a fault.
constexpr int CYCLE_LIMIT = 2000;

std::string Fixture(const std::string& name) {
  return std::string(VENDRIK_FIXTURE_DIR) + "/motion/" + name;
}

// The executor with a stand-in for the simulator: after each Act every joint turns for
// one 0.02-second cycle at the last speed commanded to it (the simulator keeps a
// joint's speed until the next command), and the world model's body reports the new
// angles and rates. All joints start at 0 degrees with their rates still unknown.
struct Rig {
  Rig() {
    for (Body::JointInfo& joint : world.body.joints) joint.SetJointAxis(Body::FIRST_AXIS, 0, 0);
  }

  void LoadFixtures() {
    for (const char* file : {"postures.st", "transitions.trans", "actions.act"}) {
      system.LoadFile(Fixture(file).c_str());
    }
    system.SetActionType("Wave", WAVE);
    system.SetActionType("Sway", SWAY);
  }
  void LoadText(const std::string& text) { system.LoadFile(dir.Write("test.act", text).c_str()); }
  void Request(int slot) { system.SwitchToNewAction(SBAction(slot, SBAction::ST_SYSTEM_ID)); }

  // One control cycle; returns the commands the executor wrote.
  std::string Cycle() {
    system.Act();
    const std::string text = system.commands.str();
    system.commands.str("");
    for (std::size_t open = text.find('('); open != std::string::npos;
         open = text.find('(', open + 1)) {
      const std::size_t blank = text.find(' ', open);
      const std::string effector = text.substr(open + 1, blank - open - 1);
      for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
        if (effector == NaoBot::JointEffector[joint]) speeds[joint] = std::strtof(&text[blank], nullptr);
      }
    }
    for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
      const float angle = Angle(joint) + speeds[joint] * 0.02f * 57.29578f;
      world.body.joints[joint].SetJointAxis(Body::FIRST_AXIS, angle, 0.02f);
    }
    world.currentTime += 0.02f;
    return text;
  }

  float Angle(int joint) const { return world.body.joints[joint].Axis(Body::FIRST_AXIS); }
  int Running() const { return system.GetRunningAction().type; }

  // Whether the body stands in the named posture: every joint the posture gives within
  // 15 degrees, the window in which the executor counts a joint as arrived.
  bool In(const std::string& posture) const {
    const auto number = system.bodyStates.stateNumbers.find(posture);
    if (number == system.bodyStates.stateNumbers.end()) return false;
    const AgentBody& wanted = system.bodyStates.bodies[number->second];
    for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
      const float angle = wanted.joints[joint].Axis(Body::FIRST_AXIS);
      if (!IsUnknown(angle) && std::fabs(Angle(joint) - angle) > 15) return false;
    }
    return true;
  }

  // Plays cycles until `done` holds or the limit is reached, and records each posture
  // the body arrives in (Stand or Reach) when it differs from the last one recorded.
  template <class Done>
  bool PlayUntil(Done done) {
    for (int cycle = 0; cycle < CYCLE_LIMIT; ++cycle) {
      if (done()) return true;
      Cycle();
      for (const char* posture : {"Stand", "Reach"}) {
        if (In(posture) && (visited.empty() || visited.back() != posture)) visited.push_back(posture);
      }
    }
    return done();
  }
  bool PlayToEnd() {
    return PlayUntil([&] { return !system.IsActing(); });
  }

  TempDir dir;
  WorldModel world{nullptr};
  StateBasedActionSystem system{world};
  float speeds[NaoBot::JOINT_COUNT] = {};  // radians per second
  std::vector<std::string> visited;
};

}  // namespace

TEST(StateBasedActionSystem, LoadsPosturesTransitionsAndActionsFromMotionFiles) {
  Rig r;
  r.LoadFixtures();
  const StateBasedActionSystem& s = r.system;
  EXPECT_EQ((std::vector<std::string>{"Stand", "Reach", "Look"}), s.bodyStates.stateNames);
  EXPECT_EQ(2u, s.transitionManager.transitions.size());
  EXPECT_EQ(1u, s.transitionManager.transitions.count({0, 1}));
  EXPECT_EQ(1u, s.transitionManager.transitions.count({1, 0}));
  EXPECT_EQ(0, s.actionIds.at("Wave"));
  EXPECT_EQ(1, s.actionIds.at("Sway"));
  EXPECT_EQ((std::vector<int>{WAVE, SWAY}), s.typeTable);

  ASSERT_EQ(2u, s.actions.size());
  const Action& wave = s.actions[0];
  EXPECT_EQ(0, wave.continuous);
  EXPECT_EQ(Action::INIT, wave.phase);
  ASSERT_EQ(1u, wave.phases[Action::INIT].size());
  EXPECT_EQ(0, wave.phases[Action::INIT][0].state);
  EXPECT_EQ(1, wave.phases[Action::ACTING].at(0).state);
  EXPECT_EQ(0, wave.phases[Action::FINISH].at(0).state);
  const Action& sway = s.actions[1];
  EXPECT_EQ(1, sway.continuous);
  EXPECT_EQ(Action::ACTING, sway.phase);
  EXPECT_EQ(2u, sway.phases[Action::ACTING].size());
}

// A motion file saved with Windows line ends is the same motion set: each line keeps a
// carriage return, which must part items as the line break does.
TEST(StateBasedActionSystem, FilesWithWindowsLineEndsLoadAsTheirTwinsWithPlainLineEnds) {
  Rig lf;
  lf.LoadFixtures();
  Rig crlf;
  for (const char* file : {"postures.st", "transitions.trans", "actions.act"}) {
    std::ifstream in(Fixture(file));
    std::string text;
    for (std::string line; std::getline(in, line);) text += line + "\r\n";
    crlf.system.LoadFile(crlf.dir.Write(file, text).c_str());
  }
  crlf.system.SetActionType("Wave", WAVE);
  crlf.system.SetActionType("Sway", SWAY);

  const StateBasedActionSystem& u = lf.system;
  const StateBasedActionSystem& w = crlf.system;
  EXPECT_EQ(u.bodyStates.stateNames, w.bodyStates.stateNames);
  EXPECT_EQ(u.transitionManager.transitions.size(), w.transitionManager.transitions.size());
  EXPECT_EQ(u.actionIds, w.actionIds);
  EXPECT_EQ(u.typeTable, w.typeTable);
  ASSERT_EQ(u.actions.size(), w.actions.size());
  for (std::size_t a = 0; a < u.actions.size(); ++a) {
    EXPECT_EQ(u.actions[a].EntryCount(), w.actions[a].EntryCount()) << "action " << a;
  }
  crlf.Request(WAVE);
  EXPECT_TRUE(crlf.PlayToEnd());
  EXPECT_EQ((std::vector<std::string>{"Stand", "Reach", "Stand"}), crlf.visited);
}

TEST(StateBasedActionSystem, FatalMotionFileErrorsThrowToTheCaller) {
  {
    Rig r;
    try {
      r.system.LoadFile(Fixture("malformed/twice.act").c_str());
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ("Trying to insert action \"Twice\" twice in action name to id map.", e.what());
    }
    EXPECT_EQ(1u, r.system.actions.size());
  }
  {
    // The name is registered before its lists are read; the action is not stored.
    Rig r;
    EXPECT_THROW(r.system.LoadFile(Fixture("malformed/unknown-posture.act").c_str()), Exception);
    EXPECT_EQ(1u, r.system.actionIds.count("Lost"));
    EXPECT_TRUE(r.system.actions.empty());
  }
  {
    Rig r;
    EXPECT_THROW(r.system.LoadFile(Fixture("malformed/unknown-source.trans").c_str()), Exception);
  }
  {
    Rig r;
    EXPECT_THROW(r.system.LoadFile(Fixture("malformed/setparam-without-value.trans").c_str()),
                 std::out_of_range);
  }
}

TEST(StateBasedActionSystem, FileReadingStopsAtANamelessActionOrAStrayParenthesis) {
  Rig r;
  LogCapture log({2, 7});
  r.system.LoadFile(Fixture("malformed/nameless-action.act").c_str());
  EXPECT_EQ(1u, r.system.actions.size());
  EXPECT_EQ(0u, r.system.actionIds.count("Three"));
  EXPECT_TRUE(log.Contains("Loading failed, no name field found!"));

  r.system.LoadFile(Fixture("malformed/stray-paren.st").c_str());
  EXPECT_EQ((std::vector<std::string>{"A", "First"}), r.system.bodyStates.stateNames);
  EXPECT_TRUE(log.Contains("stray-paren.st not read to its end"));

  r.system.LoadFile(Fixture("no-such-file.act").c_str());
  r.LoadText("(Pose (name X))");
  EXPECT_TRUE(log.Contains("Action FileLoader: unknown tag encountered -> Pose"));
  EXPECT_EQ(2u, r.system.bodyStates.bodies.size());
  // A well-formed file says nothing about its end.
  EXPECT_FALSE(log.Contains("nameless-action.act not read"));
}

TEST(StateBasedActionSystem, UnknownTagsAreLoggedWhole) {
  Rig r;
  LogCapture log;
  const std::string tag = "Posture" + std::string(120, 'x');
  r.LoadText("(State (name A)) (State (name B)) (" + tag + " (name X))"
             " (Transition (From A) (To B) (Step (name s) (NAO_HEAD_NECK (rates 1) (" + tag + " 2))))");
  const std::vector<std::string> lines = log.Lines();
  for (const std::string& line : {"Action FileLoader: unknown tag encountered -> " + tag,
                                  "Unknown tag in joint data: " + tag}) {
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
  }
}

TEST(StateBasedActionSystem, ItemsWithoutValuesLoadOrAreDroppedWithALine) {
  Rig r;
  LogCapture log({2, 7});
  ASSERT_NO_THROW(r.system.LoadFile(Fixture("malformed/bare-items.act").c_str()));
  for (const char* line : {"(target) without a value, skipped", "value nan is not a number, ignored",
                           "(TIME_DELAY) without a value, skipped", "(rates) without a value, skipped",
                           "(SetAll) without a value, skipped", "(Call) without a value, skipped",
                           "\tFirst data must be the step's name!",
                           "Error in transition data: source/destination state not specified.",
                           "(state) without a value, skipped", "(Type) without a value, skipped",
                           "Loading failed, no name field found!"}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  const auto& transitions = r.system.transitionManager.transitions;
  ASSERT_EQ(2u, transitions.size());
  const auto& go = transitions.at({0, 1}).steps.at(0).entries;
  ASSERT_EQ(2u, go.size());
  EXPECT_FLOAT_EQ(20, go[0].target[0]);  // from the posture Q
  EXPECT_EQ(0, go[1].rate[0]);           // a target without a rate
  EXPECT_EQ(0, transitions.at({1, 0}).steps.at(0).entries.at(0).rate[0]);
  ASSERT_EQ(1u, r.system.actions.size());
  EXPECT_EQ(2u, r.system.actions[0].phases[Action::ACTING].size());
  EXPECT_EQ(0u, r.system.actionIds.count("NeverRead"));
}

TEST(StateBasedActionSystem, PlaysAnActionThroughItsPosturesToTheEndAndThenStopsTheJoints) {
  Rig r;
  r.LoadFixtures();
  r.Request(WAVE);
  EXPECT_EQ(ActionTypeBase(WAVE, SBAction::ST_SYSTEM_ID, 1), r.system.GetRunningAction());

  ASSERT_TRUE(r.PlayToEnd());
  EXPECT_EQ((std::vector<std::string>{"Stand", "Reach", "Stand"}), r.visited);
  EXPECT_TRUE(r.In("Stand"));
  EXPECT_EQ(-1, r.Running());
  // The step played last drove the shoulder and the head; the simulator would keep
  // their speeds, so the cycle that ends the action stops them.
  EXPECT_EQ(0, r.speeds[NaoBot::NAO_RIGHT_TORSO_SHOULDER]);
  EXPECT_EQ(0, r.speeds[NaoBot::NAO_HEAD_NECK]);
  // Idle, it writes nothing, not even zeros.
  EXPECT_EQ("", r.Cycle());
  EXPECT_EQ("", r.Cycle());
}

TEST(StateBasedActionSystem, TheCycleThatEndsTheLastActionSendsZeroToTheLastStepsJoints) {
  // The neck turns without end until the pause runs out; the simulator would keep it
  // turning after the action, so the last cycle sends 0 in place of its speed.
  Rig r;
  r.LoadText("(State (name A)) (State (name B))"
             " (Transition (From A) (To B) (Step (name spin) (NAO_NECK_TORSO (rates 1) (target 999))"
             "  (NAO_HEAD_NECK (rates 1) (target -999)) (TIME_DELAY 0.1)))"
             " (Action (name Spin) (Acting (Type runonce) (state (name A)) (state (name B))))");
  r.system.SetActionType("Spin", 0);
  r.Request(0);
  for (float time : {0.0f, 0.05f}) {
    r.world.currentTime = time;
    EXPECT_EQ("(he1 4)(he2 -4)", r.Cycle());
  }
  r.world.currentTime = 0.1f;
  EXPECT_EQ("(he1 0)(he2 0)", r.Cycle());
  EXPECT_FALSE(r.system.IsActing());
  EXPECT_EQ("", r.Cycle());
}

TEST(StateBasedActionSystem, JointsDrivenBeforeAClosingPauseAreStoppedWhenTheActionEnds) {
  Rig r;
  r.LoadText("(State (name A)) (State (name B))"
             " (Transition (From A) (To B) (Step (name spin) (NAO_NECK_TORSO (rates 1) (target 999))"
             "  (TIME_DELAY 0.05)) (Step (name rest) (TIME_DELAY 0.05)))"
             " (Action (name Spin) (Acting (Type runonce) (state (name A)) (state (name B))))");
  r.system.SetActionType("Spin", 0);
  r.Request(0);
  const struct {
    float time;
    const char* commands;
  } cycles[] = {{0, "(he1 4)"}, {0.05f, "(he1 4)"}, {0.07f, ""}, {0.1f, "(he1 0)"}, {0.12f, ""}};
  for (const auto& cycle : cycles) {
    SCOPED_TRACE(cycle.time);
    r.world.currentTime = cycle.time;
    EXPECT_EQ(cycle.commands, r.Cycle());
  }
  EXPECT_FALSE(r.system.IsActing());
}

TEST(StateBasedActionSystem, ContinuousActionLoopsUntilStoppedAndThenFinishes) {
  Rig r;
  r.LoadFixtures();
  r.Request(SWAY);
  ASSERT_TRUE(r.PlayUntil([&] { return r.visited.size() >= 5; }));
  EXPECT_EQ((std::vector<std::string>{"Stand", "Reach", "Stand", "Reach", "Stand"}), r.visited);
  EXPECT_TRUE(r.system.IsActing());

  // It ends at the end of its Acting list: at most one more posture.
  const std::size_t before = r.visited.size();
  r.system.Stop();
  ASSERT_TRUE(r.PlayToEnd());
  EXPECT_LE(r.visited.size(), before + 1);
  EXPECT_EQ("", r.Cycle());
}

TEST(StateBasedActionSystem, RequestWhileActingWaitsAndFollowsFromThePostureReached) {
  Rig r;
  r.LoadFixtures();
  r.Request(SWAY);
  ASSERT_TRUE(r.PlayUntil([&] { return r.visited.size() >= 1; }));

  // Asked for Wave, Sway plays to the end of its list and Wave follows without a pause.
  r.Request(WAVE);
  EXPECT_EQ(SWAY, r.Running());
  std::vector<int> running;
  ASSERT_TRUE(r.PlayUntil([&] {
    if (running.empty() || running.back() != r.Running()) running.push_back(r.Running());
    return !r.system.IsActing();
  }));
  EXPECT_EQ((std::vector<int>{SWAY, WAVE, -1}), running);
  // Sway ended in Reach; Wave went from there to its first posture and on.
  EXPECT_EQ((std::vector<std::string>{"Stand", "Reach", "Stand", "Reach", "Stand"}), r.visited);
}

TEST(StateBasedActionSystem, RequestForTheRunningActionCancelsItsStopAndKeepsTheQueue) {
  Rig r;
  r.LoadFixtures();
  r.Request(SWAY);
  r.Request(WAVE);
  r.Request(SWAY);
  ASSERT_TRUE(r.PlayUntil([&] { return r.visited.size() >= 5; }));
  EXPECT_EQ(SWAY, r.Running());

  r.system.Stop();
  std::vector<int> running;
  ASSERT_TRUE(r.PlayUntil([&] {
    if (running.empty() || running.back() != r.Running()) running.push_back(r.Running());
    return !r.system.IsActing();
  }));
  EXPECT_EQ((std::vector<int>{SWAY, WAVE, -1}), running);
}

TEST(StateBasedActionSystem, ANewerRequestReplacesTheQueuedOne) {
  Rig r;
  r.LoadFixtures();
  r.LoadText("(Action (name Nod) (Acting (Type runonce) (state (name Reach)) (state (name Stand))))");
  constexpr int NOD = 2;
  r.system.SetActionType("Nod", NOD);
  r.Request(SWAY);
  r.Request(WAVE);
  r.Request(NOD);
  std::vector<int> running;
  ASSERT_TRUE(r.PlayUntil([&] {
    if (running.empty() || running.back() != r.Running()) running.push_back(r.Running());
    return !r.system.IsActing();
  }));
  EXPECT_EQ((std::vector<int>{SWAY, NOD, -1}), running);
}

namespace {

// A one-transition action whose first step moves the head with rate `rate` towards the
// parameter $target; its second step is a long pause, so the first step's end shows as
// the transition's step 1.
const char* const HEAD_STEP =
    "(State (name From)) (State (name To))"
    " (Transition (From From) (To To) (SetParam $target 30) (SetParam $rate 0.5)"
    "  (Step (name move) (NAO_HEAD_NECK (rates $rate) (target $target)) (TIME_DELAY $hold))"
    "  (Step (name wait) (TIME_DELAY 100)))"
    " (Action (name Move) (Acting (Type runonce) (state (name From)) (state (name To))))";

struct HeadStep : Rig {
  HeadStep() {
    LoadText(HEAD_STEP);
    system.SetActionType("Move", 0);
  }
  TransitionData& Transition() { return system.transitionManager.transitions.at({0, 1}); }
  void Set(float angle, float measuredRate, float target) {
    world.body.joints[NaoBot::NAO_HEAD_NECK].axes[0].angle = angle;
    world.body.joints[NaoBot::NAO_HEAD_NECK].axes[0].rate = measuredRate;
    Transition().params["$target"] = target;
  }
  bool Held() { return Transition().currentStep == 0; }
};

}  // namespace

TEST(StateBasedActionSystem, JointIsDrivenAtFourTimesItsRateUntilItArrives) {
  struct Case {
    const char* name;
    float angle;  // degrees
    float measuredRate;
    float target;
    const char* command;  // "" when any of the three speeds will do
    bool held;
  };
  const Case cases[] = {
      {"still ahead", 0, 0, 30, "(he2 2)", true},
      {"passed by less than 15 degrees", 40, 0, 30, "(he2 0)", false},
      {"passed by more than 15 degrees", 50, 0, 30, "(he2 -2)", true},
      {"predicted to pass at its rate", 25, 8, 30, "(he2 0)", false},
      {"within 0.0004 radians", 29.99f, 0, 30, "(he2 2)", false},
      {"around the long way", -170, 0, 170, "(he2 -2)", true},
      // Single precision decides these: the angles round to just past the limit in
      // double precision but onto it in single, and half a turn rounds to past pi.
      {"passed by 15 degrees as single precision rounds them", -14.999999f, 0, -30, "(he2 0)", false},
      {"predicted to pass by 15 degrees as single precision rounds them", 40, 4.36332464f, 30,
       "(he2 0)", false},
      {"half a turn ahead, which rounds to just past pi", 0, 0, 180, "(he2 -2)", true},
      {"endless target", 0, 0, 999, "(he2 2)", false},
      {"endless huge target", 0, 0, -1e30f, "(he2 -2)", false},
      {"angle never perceived", INF, 0, 30, "(he2 0)", false},
      {"rate not yet measured", 0, INF, 30, "(he2 2)", true},
      {"corrupt angle", 1e30f, 0, 30, "", true},
      {"corrupt rate", 0, 3e38f, 30, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadStep h;
    h.Transition().params["$hold"] = 0;
    // The first cycle records the way to go: forwards.
    h.Request(0);
    EXPECT_EQ("(he2 2)", h.Cycle());
    ASSERT_TRUE(h.Held());

    h.Set(c.angle, c.measuredRate, c.target);
    const std::string command = h.Cycle();
    if (*c.command != '\0') {
      EXPECT_EQ(c.command, command);
      EXPECT_EQ(c.held, h.Held());
    } else {
      EXPECT_TRUE(command == "(he2 2)" || command == "(he2 -2)" || command == "(he2 0)") << command;
    }
  }
}

TEST(StateBasedActionSystem, RateOfZeroCommandsZeroAndDoesNotHoldTheStep) {
  Rig r;
  r.LoadText("(State (name A)) (State (name B))"
             " (Transition (From A) (To B) (Step (name rest) (SetAll true)) (Step (name wait) (TIME_DELAY 9)))"
             " (Action (name Rest) (Acting (state (name A)) (state (name B))))");
  r.system.SetActionType("Rest", 0);
  r.Request(0);
  std::string expected;
  for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
    expected += std::string("(") + NaoBot::JointEffector[joint] + " 0)";
  }
  EXPECT_EQ(expected, r.Cycle());
  EXPECT_EQ("", r.Cycle());  // the pause
}

TEST(StateBasedActionSystem, PauseHoldsItsStepForItsSimulationTimeWithoutCommands) {
  Rig r;
  r.LoadText("(State (name A)) (State (name B))"
             " (Transition (From A) (To B) (Step (name wait) (TIME_DELAY 0.5))"
             "  (Step (name turn) (NAO_NECK_TORSO (rates 1) (target 999)) (TIME_DELAY 1)))"
             " (Action (name Wait) (Acting (Type runonce) (state (name A)) (state (name B))))");
  r.system.SetActionType("Wait", 0);
  r.world.currentTime = 10;
  r.Request(0);
  for (float time : {10.0f, 10.25f, 10.49f}) {
    r.world.currentTime = time;
    EXPECT_EQ("", r.Cycle());
  }
  r.world.currentTime = 10.5f;
  EXPECT_EQ("", r.Cycle());  // the pause runs out
  EXPECT_EQ("(he1 4)", r.Cycle());
}

TEST(StateBasedActionSystem, InfiniteParametersMeanAnUnsetTargetOrTurningWithoutEnd) {
  Rig r;
  LogCapture log({1, 2});
  r.LoadText("(State (name A)) (State (name B))"
             " (Transition (From A) (To B) (SetParam $up inf) (SetParam $down -inf) (SetParam $wait inf)"
             "  (Step (name s) (NAO_HEAD_NECK (rates 1) (target $up)) (NAO_NECK_TORSO (rates 1) (target $down))"
             "   (TIME_DELAY $wait))"
             "  (Step (name hold) (TIME_DELAY 9)))"
             " (Action (name Turn) (Acting (Type runonce) (state (name A)) (state (name B))))");
  r.system.SetActionType("Turn", 0);
  r.Request(0);
  EXPECT_EQ("(he2 0)(he1 -4)", r.Cycle());
  // Neither the endless turn nor the endless pause holds the step.
  EXPECT_EQ(1, r.system.transitionManager.transitions.at({0, 1}).currentStep);
  EXPECT_FALSE(log.Contains("Invalid parameter")) << log.Text();
  EXPECT_FALSE(log.Contains("SetParam")) << log.Text();
}

TEST(StateBasedActionSystem, WayToGoIsRecordedWhenARateFirstBecomesUsable) {
  HeadStep h;
  LogCapture log({1});
  // Without a rate the joint is not driven; the pause holds the step meanwhile.
  h.Transition().params.erase("$rate");
  h.Transition().params["$hold"] = 5;
  h.Set(0, 0, -10);
  h.Request(0);
  EXPECT_EQ("(he2 0)", h.Cycle());
  EXPECT_TRUE(log.Contains("Invalid parameter: $rate requested!"));

  // Ten degrees back: the joint is driven there, not taken as passed.
  h.Transition().params["$rate"] = 0.5;
  h.Set(0, 0, -10);
  EXPECT_EQ("(he2 -2)", h.Cycle());
}

TEST(StateBasedActionSystem, StopLeftOnAnIdleActionDoesNotCutItsNextRunShort) {
  Rig r;
  r.LoadFixtures();
  r.system.actions[1].stopRequested = true;
  r.Request(SWAY);
  ASSERT_TRUE(r.PlayUntil([&] { return r.visited.size() >= 4 || !r.system.IsActing(); }));
  EXPECT_TRUE(r.system.IsActing());
  EXPECT_EQ((std::vector<std::string>{"Stand", "Reach", "Stand", "Reach"}), r.visited);
}

TEST(StateBasedActionSystem, ActionThatCannotStartLeavesTheSystemIdle) {
  struct Case {
    const char* name;
    const char* action;
    const char* line;
  };
  const Case cases[] = {
      {"run once, no transition", "(Action (name Go) (Acting (Type runonce) (state (name A)) (state (name C))))",
       "Transition not available from A to C"},
      {"loop without a transition", "(Action (name Go) (Acting (state (name B)) (state (name C))))",
       "Action Go has no transition between any two of its postures; ending it"},
      {"entry without a posture", "(Action (name Go) (Acting (state (starter true)) (state (name A))))",
       "Transition not available from -1 to A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    LogCapture log;
    r.LoadText(std::string("(State (name A)) (State (name B)) (State (name C))"
                           " (Transition (From A) (To B) (Step (name s) (NAO_HEAD_NECK (rates 1)))) ") +
               c.action);
    r.system.SetActionType("Go", 0);
    r.Request(0);
    EXPECT_FALSE(r.system.IsActing());
    EXPECT_EQ(-1, r.Running());
    EXPECT_EQ("", r.Cycle());
    EXPECT_TRUE(log.Contains(c.line)) << log.Text();
  }
}

TEST(StateBasedActionSystem, LoopThatLosesItsTransitionsAfterStartingEndsInsteadOfSearchingForEver) {
  Rig r;
  LogCapture log;
  r.LoadText("(State (name A)) (State (name B)) (State (name C))"
             " (Transition (From A) (To B) (Step (name s) (NAO_HEAD_NECK (rates 1) (target 10))))"
             " (Action (name Go) (Init (state (name A))) (Acting (state (name B)) (state (name C))))");
  r.system.SetActionType("Go", 0);
  r.Request(0);
  ASSERT_TRUE(r.system.IsActing());
  ASSERT_TRUE(r.PlayToEnd());
  EXPECT_TRUE(log.Contains("Action Go has no transition between any two of its postures; ending it"));
  EXPECT_NEAR(10, r.Angle(NaoBot::NAO_HEAD_NECK), 15);
  EXPECT_EQ(0, r.speeds[NaoBot::NAO_HEAD_NECK]);
}

TEST(StateBasedActionSystem, WalkEndsAtAStateEntryWithoutPosture) {
  // Bare plays P to Q; its next entry has no posture, which reads as the walk's end.
  Rig r;
  r.system.LoadFile(Fixture("malformed/bare-items.act").c_str());
  r.system.SetActionType("Bare", 0);
  LogCapture log;
  r.Request(0);
  ASSERT_TRUE(r.PlayToEnd());
  EXPECT_NEAR(20, r.Angle(NaoBot::NAO_HEAD_NECK), 15);
  EXPECT_FALSE(log.Contains("Transition not available")) << log.Text();
}

TEST(StateBasedActionSystem, RequestsOutsideTheTypeTableOrTheActionStoreAreRefused) {
  Rig r;
  r.LoadFixtures();
  r.LoadText("(Action (name Empty) (Init (state (name Stand))))");
  r.system.typeTable.push_back(2);  // Empty
  r.system.typeTable.push_back(7);  // no such action
  struct Case {
    const char* name;
    int slot;
    const char* line;
  };
  const Case cases[] = {
      {"negative slot", -1, "Invalid act type requested!"},
      {"slot past the table", 4, "Invalid act type requested!"},
      {"id past the store", 3, "Invalid act type requested!"},
      {"no Acting states", 2, "Action Empty has no Acting states; request refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Idle: nothing starts.
      LogCapture log;
      r.Request(c.slot);
      EXPECT_EQ(-1, r.Running());
      EXPECT_TRUE(log.Contains(c.line));
    }
    // Acting: nothing is queued and the running action is not asked to stop.
    r.Request(SWAY);
    r.Request(c.slot);
    ASSERT_TRUE(r.PlayUntil([&] { return r.visited.size() >= 3; }));
    EXPECT_EQ(SWAY, r.Running());
    r.system.Stop();
    ASSERT_TRUE(r.PlayToEnd());
    r.visited.clear();
  }
}

TEST(StateBasedActionSystem, ActionWithoutActingStatesIsReportedAtLoad) {
  Rig r;
  LogCapture log;
  r.LoadText("(State (name A)) (Action (name Empty) (Init (state (name A))) (Finish (state (name A))))");
  EXPECT_TRUE(log.Contains("Action FileLoader: action Empty has no Acting states; it cannot be started"));
  EXPECT_EQ(1u, r.system.actions.size());
}

TEST(StateBasedActionSystem, TransitionWithoutStepsCountsAsFinished) {
  Rig r;
  r.LoadFixtures();
  r.system.transitionManager.transitions.at({0, 1}).steps.clear();
  r.Request(WAVE);
  ASSERT_TRUE(r.PlayToEnd());
  EXPECT_TRUE(r.In("Stand"));
}

TEST(StateBasedActionSystem, ReportsItsSystemIdAndRunningSlot) {
  Rig r;
  r.LoadFixtures();
  const int saved = SBAction::ST_SYSTEM_ID;
  r.system.SetSystemId(3);
  EXPECT_EQ(3, SBAction::ST_SYSTEM_ID);
  EXPECT_EQ(ActionTypeBase(-1, 3, 1), r.system.GetRunningAction());
  r.Request(SWAY);
  EXPECT_EQ(ActionTypeBase(SWAY, 3, 1), r.system.GetRunningAction());
  SBAction::ST_SYSTEM_ID = saved;
}

TEST(StateBasedActionSystem, StopAndQueriesFromTheDecidingThreadWhileTheActionThreadActs) {
  Rig r;
  r.LoadFixtures();
  r.Request(SWAY);
  std::atomic<bool> done{false};
  std::atomic<bool> asked{false};
  std::thread decider([&] {
    // Keeps asking for the stop until the action has ended.
    while (!done) {
      r.system.Stop();
      asked = true;
      if (r.system.GetRunningAction().type == -1 && !r.system.IsActing()) break;
      std::this_thread::yield();
    }
  });
  // The action is endless until stopped: on a loaded machine the decider may not run
  // before the cycle limit, so the acting starts once the first stop is asked for.
  while (!asked) std::this_thread::yield();
  const bool ended = r.PlayToEnd();
  done = true;
  decider.join();
  EXPECT_TRUE(ended);
}

TEST(StateBasedActionSystem, StabilityCheckHoldsTheStepWhileTheBodyRolls) {
  HeadStep h;
  h.Transition().params["$hold"] = 0;
  h.Set(29.99f, 0, 30);
  h.Request(0);
  h.Cycle();  // arrived: the step is done
  LogCapture log({15});
  h.world.body.gyroRate = Vector3D(4, 1, 2);
  h.system.CheckStability();
  EXPECT_EQ("", log.Text());
  h.world.body.gyroRate = Vector3D(-6, 1, 2);
  h.system.CheckStability();
  EXPECT_EQ("X Gyro Alarming... xyz( -6, 1, 2 )\n", log.Text());
  // Once held, the step is not reported again.
  h.system.CheckStability();
  EXPECT_EQ(1u, log.Lines().size());
}

TEST(StateBasedActionSystem, SmoothRateLimitsSpeedAndAccelerationAndBrakesBeforeTheTarget) {
  struct Case {
    const char* name;
    float angle;  // degrees
    float measuredRate;
    float expected;  // radians per second
  };
  // Rate 1, target 30 degrees.
  const Case cases[] = {
      {"at rest, far: speeds up by a tenth of the rate", 0, 0, 0.1f},
      {"moving, far: no faster than the rate", 0, 0.95f, 1},
      {"close and moving towards it: slows by a fifth of the rate", 28, 1, 0.8f},
      {"endless target: the rate", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    TransitionData::JointTransitionData entry;
    entry.joint = NaoBot::NAO_HEAD_NECK;
    entry.rate[0] = 1;
    entry.target[0] = std::string(c.name).find("endless") == 0 ? 999 : 30;
    r.world.body.joints[NaoBot::NAO_HEAD_NECK].axes[0].angle = c.angle;
    r.world.body.joints[NaoBot::NAO_HEAD_NECK].axes[0].rate = c.measuredRate;
    EXPECT_FLOAT_EQ(c.expected, r.system.GetNewJointRate2(entry, Body::FIRST_AXIS));
  }
}

// Both rate operations are public. The pause entry (22) and anything past the body's
// joints get speed 0 and index nothing.
TEST(StateBasedActionSystem, RatesOfEntriesThatNameNoJointAreZero) {
  struct Case {
    const char* name;
    int joint;
  };
  const Case cases[] = {{"the pause", NaoBot::TIME_DELAY}, {"past the joints", 1000}, {"negative", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    TransitionData::JointTransitionData entry;
    entry.joint = c.joint;
    entry.rate[0] = entry.rate[1] = 1;
    entry.target[0] = entry.target[1] = 30;
    for (const Body::JointAxis axis : {Body::FIRST_AXIS, Body::SECOND_AXIS}) {
      EXPECT_EQ(0, r.system.GetNewJointRate(entry, axis));
      EXPECT_EQ(0, r.system.GetNewJointRate2(entry, axis));
    }
  }
}
