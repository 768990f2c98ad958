#include "motion/TrajectoryActionSystem.h"

#include "runtime/world/WorldModel.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = std::string(VENDRIK_FIXTURE_DIR) + "/trajectory/";

// Slots the tests bind their trajectories to.
constexpr int STEP = 0;    // step5.trj: 5 rows, played once
constexpr int CYCLE = 1;   // cycle3.trj: 3 rows, continuous
constexpr int EXTRA = 2;   // whatever a test adds at run time

// In both fixture files joint 8 ("rle3") aims at 20 + bias 2 = 22 in every row, and
// joint 2 ("rae1") at 10 * (row + 1). With joint 8 measured at 12, "rle3" is sent
// gain / 10, and the row follows from the ratio of the two speeds.
constexpr float RLE3_MEASURED = 12;

std::map<std::string, double> Speeds(const std::string& text) {
  std::map<std::string, double> speeds;
  std::istringstream in(text);
  char open = 0;
  std::string effector;
  while (in >> open >> effector) {
    double value = 0;
    char close = 0;
    in >> value >> close;
    speeds[effector] = value;
  }
  return speeds;
}

class TrajectoryPlayer : public ::testing::Test {
 protected:
  TrajectoryPlayer() : world(nullptr), body(world.body), player(world) {
    for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) SetAngle(joint, 0);
    SetAngle(NaoBot::NAO_HEAD_NECK, -45);
    SetAngle(NaoBot::NAO_RIGHT_HIP2_THIGH, RLE3_MEASURED);
    player.SetSystemId(1);
    EXPECT_TRUE(player.LoadTRJFile(kFixtures + "step5.trj"));
    EXPECT_TRUE(player.LoadTRJFile(kFixtures + "cycle3.trj"));
    player.SetActionType("Step", STEP);
    player.SetActionType("Cycle", CYCLE);
  }

  void SetAngle(int joint, float degrees) {
    body.joints[static_cast<std::size_t>(joint)].SetJointAxis(Body::FIRST_AXIS, degrees, 0);
  }

  /// A numbered request at its own gain, as the agent hands it on; returns its number.
  std::uint64_t Request(int slot, double gain, int forward = 1) {
    player.SwitchToNewRequest(
        ActionRequest{ActionTypeBase(slot, TrajectoryAction::TRAJ_SYSTEM_ID, forward), gain, ++requests});
    return requests;
  }

  /// One control cycle's command text, taken as the action manager takes it.
  std::string Cycle() {
    player.Act();
    std::string text = player.commands.str();
    player.commands.str("");
    return text;
  }

  /// Each cycle as "gain@row", or "zeros" when joints 2 to 21 were all sent 0.
  std::vector<std::string> Run(int cycles) {
    std::vector<std::string> seen;
    for (int i = 0; i < cycles; ++i) {
      std::map<std::string, double> speeds = Speeds(Cycle());
      speeds.erase("he2");
      bool zeros = true;
      for (const auto& entry : speeds) zeros = zeros && entry.second == 0;
      if (zeros) {
        seen.push_back("zeros");
        continue;
      }
      const double gain = speeds["rle3"] * 10;
      const double measured = body.joints[2].Axis(Body::FIRST_AXIS);
      const long row = std::lround((speeds["rae1"] * 100 / gain + measured) / 10) - 1;
      std::ostringstream cycle;
      cycle << gain << "@" << row;
      seen.push_back(cycle.str());
    }
    return seen;
  }

  WorldModel world;
  AgentBody& body;  // the measured angles the player reads
  TrajectoryActionSystem player;
  std::uint64_t requests = 0;
};

using Seq = std::vector<std::string>;

TEST_F(TrajectoryPlayer, IdleSystemReportsNoActionAndNoRowToCompare) {
  EXPECT_FALSE(player.IsActing());
  EXPECT_EQ(ActionTypeBase(-1, 1, 1), player.GetRunningAction());
  EXPECT_EQ(9999.0f, player.CompareState({}, 0));
  EXPECT_EQ(0u, player.PlayingRequest());
  EXPECT_EQ(0u, player.FinishedRequest());
}

TEST_F(TrajectoryPlayer, FileLoadedFromDiskPlaysIntoTheExactCommandTexts) {
  SetAngle(NaoBot::NAO_HEAD_NECK, -30);
  LogCapture log({7});
  Request(STEP, 40);
  EXPECT_TRUE(player.IsActing());
  EXPECT_EQ(ActionTypeBase(STEP, 1, 1), player.GetRunningAction());

  // Row 0 at gain 2: (22 - 12) * 2 / 100 for rle3, (10 - 0) * 2 / 100 for rae1; the
  // head at -30 is 15 degrees off and turns at -3.
  EXPECT_EQ(
      "(rae1 0.2)(rae2 0)(rae3 0)(rae4 0)(rle1 0)(rle2 0)(rle3 0.2)(rle4 0)(rle5 0)(rle6 0)"
      "(lae1 0)(lae2 0)(lae3 0)(lae4 0)(lle1 0)(lle2 0)(lle3 0)(lle4 0)(lle5 0)(lle6 0)(he2 -3)",
      Cycle());
  EXPECT_EQ((Seq{"4@1", "6@2", "8@3"}), Run(3));

  // The last row is not played: the trajectory ends and the joints are held.
  SetAngle(NaoBot::NAO_HEAD_NECK, -42);
  EXPECT_EQ(
      "(rae1 0)(rae2 0)(rae3 0)(rae4 0)(rle1 0)(rle2 0)(rle3 0)(rle4 0)(rle5 0)(rle6 0)"
      "(lae1 0)(lae2 0)(lae3 0)(lae4 0)(lle1 0)(lle2 0)(lle3 0)(lle4 0)(lle5 0)(lle6 0)(he2 0)",
      Cycle());
  EXPECT_FALSE(player.IsActing());
  EXPECT_EQ(-1, player.GetRunningAction().type);
  EXPECT_TRUE(log.Contains("Starting action: Step"));
  EXPECT_TRUE(log.Contains("Finished run, repeat or go to the next action! by stop? 0"));
  EXPECT_TRUE(log.Contains("want zeroes"));
  EXPECT_TRUE(log.Contains("going to Zero"));
}

TEST_F(TrajectoryPlayer, GainClimbsByTwoThenTakesTheTargetExactly) {
  Request(CYCLE, 7);
  EXPECT_EQ((Seq{"2@0", "4@1", "6@2", "8@0", "7@1", "7@2"}), Run(6));

  // The worked example: gain 40 on row value 20, bias 2, measured 12 gives speed 4.
  Request(CYCLE, 40);
  const Seq climb = Run(17);
  EXPECT_EQ("9@0", climb.front());
  EXPECT_EQ("41@1", climb.back());
  EXPECT_NE(std::string::npos, Cycle().find("(rle3 4)"));
  // A lower target is taken at once.
  Request(CYCLE, 12);
  EXPECT_EQ((Seq{"12@0"}), Run(1));
}

TEST_F(TrajectoryPlayer, ContinuousTrajectoryStartsAtTheNearestRowAndWraps) {
  SetAngle(NaoBot::NAO_RIGHT_TORSO_SHOULDER, 20);  // row 1's angle
  Request(CYCLE, 20);
  EXPECT_EQ((Seq{"2@1", "4@2", "6@0", "8@1"}), Run(4));

  // The same type backwards, below the fade's gain: it ends at once, then starts again
  // from the nearest row and the rows run down and wrap 0 -> 2.
  Request(CYCLE, 20, 0);
  EXPECT_EQ((Seq{"zeros", "2@1", "4@0", "6@2"}), Run(4));
}

TEST_F(TrajectoryPlayer, NearestRowOfUnknownAnglesIsRowZero) {
  SetAngle(NaoBot::NAO_RIGHT_TORSO_SHOULDER, 30);  // row 2, were it not for the unknown one
  body.joints[NaoBot::NAO_LEFT_ANKLE_FOOT].axes[Body::FIRST_AXIS].angle = UnknownAngle;
  EXPECT_EQ(0, player.FindNearestStartLine(player.GetTrajectory(1)));
}

TEST_F(TrajectoryPlayer, NearestRowIsFoundBeyondAThousandRows) {
  TrajectoryActionSystem::Trajectory long_;
  long_.name = "Long";
  long_.continuous = true;
  ASSERT_TRUE(player.AddTrj(long_, 1500));
  std::ostringstream numbers;
  for (int row = 0; row < 1500; ++row) {
    // Joint 8 ramps with the row; the others stay 0, as measured.
    numbers << row * 0.01 << " 0 0 0 0 0\n";
  }
  std::istringstream stream(numbers.str());
  ASSERT_TRUE(player.UpdateTrjFromStream("Long", stream));
  SetAngle(NaoBot::NAO_RIGHT_HIP2_THIGH, 12.34f);
  EXPECT_EQ(1234, player.FindNearestStartLine(player.GetTrajectory(2)));

  player.SetActionType("Long", EXTRA);
  const std::uint64_t request = Request(EXTRA, 10);
  Cycle();
  // Row 1234 is played: its neighbours are 0.01 away.
  EXPECT_LT(player.CompareState({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12.34f}, request), 0.001f);
}

TEST_F(TrajectoryPlayer, StopFadesAContinuousTrajectoryDownToTenThenEndsIt) {
  Request(CYCLE, 40);
  for (int i = 0; i < 19; ++i) Cycle();
  EXPECT_EQ((Seq{"40@1"}), Run(1));
  player.Stop();
  EXPECT_TRUE(player.IsActing());
  const Seq fade = Run(31);
  EXPECT_EQ("39@2", fade.front());
  EXPECT_EQ("10@1", fade[29]);  // 30 cycles from 39 down to 10
  EXPECT_EQ("zeros", fade[30]);
  EXPECT_FALSE(player.IsActing());

  // At gain 10 or less there is nothing to fade: the next cycle ends it.
  Request(CYCLE, 8);
  Run(4);
  player.Stop();
  EXPECT_EQ((Seq{"zeros"}), Run(1));
  EXPECT_FALSE(player.IsActing());
}

TEST_F(TrajectoryPlayer, StopCutsATrajectoryPlayedOnceAtTheNextCycle) {
  Request(STEP, 40);
  Run(2);
  player.Stop();
  EXPECT_EQ((Seq{"zeros"}), Run(1));
  EXPECT_FALSE(player.IsActing());
}

TEST_F(TrajectoryPlayer, RequestOfTheSameTypeWhileStoppingCarriesOn) {
  Request(CYCLE, 20);
  Run(10);
  player.Stop();
  EXPECT_EQ((Seq{"19@1"}), Run(1));
  Request(CYCLE, 20);
  EXPECT_EQ((Seq{"21@2", "20@0"}), Run(2));
  EXPECT_TRUE(player.IsActing());
}

TEST_F(TrajectoryPlayer, TheRunningMotionTurnedRoundFadesThenStartsAgainTheOtherWay) {
  Request(CYCLE, 20);
  Run(10);
  // Played on from row 1 the other way at once, the gait would throw the robot: it
  // fades forward, holds the joints a cycle, then plays backward from gain 0.
  Request(CYCLE, 20, 0);
  EXPECT_EQ((Seq{"19@1", "18@2", "17@0", "16@1", "15@2", "14@0", "13@1", "12@2", "11@0",
                 "10@1", "zeros"}),
            Run(11));
  const Seq back = Run(3);
  ASSERT_EQ(3u, back.size());
  EXPECT_EQ("2", back[0].substr(0, back[0].find('@')));
  const auto row = [](const std::string& cycle) { return std::stol(cycle.substr(cycle.find('@') + 1)); };
  EXPECT_EQ((row(back[0]) + 2) % 3, row(back[1]));
  EXPECT_EQ((row(back[1]) + 2) % 3, row(back[2]));

  // Asked forward while it fades, then backward again: it carries on backward, and the
  // turn round that was waiting is taken back.
  Run(20);
  Request(CYCLE, 20, 1);
  Run(2);
  Request(CYCLE, 20, 0);
  const Seq on = Run(20);
  EXPECT_EQ(on.end(), std::find(on.begin(), on.end(), "zeros"));
  EXPECT_EQ((row(on[18]) + 2) % 3, row(on[19]));
  EXPECT_EQ("20", on[19].substr(0, on[19].find('@')));
  EXPECT_TRUE(player.IsActing());
}

TEST_F(TrajectoryPlayer, AnotherTypeWaitsForTheFadeThenStartsFromGainZero) {
  Request(CYCLE, 20);
  Run(10);
  Request(STEP, 6);
  EXPECT_EQ(CYCLE, player.GetRunningAction().type);
  // 19 down to 10, then the cycle in which Step starts holds the joints.
  EXPECT_EQ((Seq{"19@1", "18@2", "17@0", "16@1", "15@2", "14@0", "13@1", "12@2", "11@0",
                 "10@1", "zeros"}),
            Run(11));
  EXPECT_EQ(STEP, player.GetRunningAction().type);
  EXPECT_EQ((Seq{"2@0", "4@1", "6@2", "6@3", "zeros"}), Run(5));
  EXPECT_FALSE(player.IsActing());
}

TEST_F(TrajectoryPlayer, NewerPendingRequestReplacesTheOlderOne) {
  TrajectoryActionSystem::Trajectory speeds;
  speeds.name = "Other";
  ASSERT_TRUE(player.AddTrj(speeds, 2));
  player.SetActionType("Other", EXTRA);
  Request(STEP, 10);
  Run(1);
  Request(EXTRA, 10);
  Request(CYCLE, 10);
  Run(1);  // Step ends at the stop, Cycle starts
  EXPECT_EQ(CYCLE, player.GetRunningAction().type);
}

TEST_F(TrajectoryPlayer, TrajectoryPlayedOnceBackwardsStartsAtItsLastRow) {
  Request(STEP, 10, 0);
  EXPECT_EQ((Seq{"2@4", "4@3", "6@2", "8@1", "zeros"}), Run(5));
  EXPECT_FALSE(player.IsActing());
}

TEST_F(TrajectoryPlayer, InvalidSlotOrIdIsRefusedWithoutChange) {
  // Slot 5 lies outside the table; slot 3 is bound to id 9, outside the store.
  player.typeTable.resize(4, 0);
  player.typeTable[3] = 9;
  for (int slot : {5, -1, 3}) {
    SCOPED_TRACE(slot);
    LogCapture log;
    Request(slot, 20);
    EXPECT_FALSE(player.IsActing());
    EXPECT_TRUE(log.Contains("Invalid act type requested!"));
    // Started directly, as a pending request is, the slot is checked the same way.
    player.StartActing(TrajectoryActionSystem::Action{slot, 20, true});
    EXPECT_FALSE(player.IsActing());
    EXPECT_EQ(2u, log.Lines().size());
  }
  Request(CYCLE, 20);
  Run(2);
  LogCapture log;
  Request(5, 20);
  EXPECT_TRUE(log.Contains("Invalid act type requested!"));
  EXPECT_EQ((Seq{"6@2", "8@0"}), Run(2));  // neither stopped nor queued
}

TEST_F(TrajectoryPlayer, CompareStateMeasuresItsOwnRequestsRowInPlayWithTheBias) {
  ASSERT_TRUE(player.LoadJSTFile(kFixtures + "posture.jst"));
  player.SetActionType("Idle", EXTRA);
  const std::uint64_t step = Request(STEP, 10);
  // Started, but no row taken yet: the row index is the last run's.
  EXPECT_EQ(9999.0f, player.CompareState({}, step));
  Run(3);  // row 2 is in play: joint 2 at 30, joint 8 at 20 + bias 2
  std::array<float, 20> values{};
  values[0] = 30;   // joint 2
  values[12] = 17;  // joint 8, 5 below what is played
  EXPECT_FLOAT_EQ(5.0f, player.CompareState(values, step));
  EXPECT_EQ(9999.0f, player.CompareState(values, step + 1));

  // The walk-to-pose path: a one-row posture is requested while row 2 plays; it is
  // queued, so nothing answers for it until it plays and has taken its row.
  const std::uint64_t idle = Request(EXTRA, 10);
  EXPECT_EQ(9999.0f, player.CompareState(values, idle));
  EXPECT_EQ(step, player.PlayingRequest());
  Cycle();  // the step ends and the posture starts
  ASSERT_EQ(EXTRA, player.GetRunningAction().type);
  EXPECT_EQ(idle, player.PlayingRequest());
  EXPECT_EQ(step, player.FinishedRequest());
  EXPECT_EQ(9999.0f, player.CompareState(values, idle));
  Cycle();
  std::array<float, 20> posture{};
  for (int i = 0; i < 20; ++i) posture[static_cast<std::size_t>(i)] = i + 0.5f;
  EXPECT_EQ(0.0f, player.CompareState(posture, idle));
  EXPECT_EQ(9999.0f, player.CompareState(posture, step));
  posture[3] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(9999.0f, player.CompareState(posture, idle));
}

TEST_F(TrajectoryPlayer, AFinishedRunIsStillMeasuredAgainstItsLastRow) {
  const std::uint64_t step = Request(STEP, 10);
  Run(5);  // rows 0 to 4; the last ends the run
  EXPECT_FALSE(player.IsActing());
  EXPECT_EQ(step, player.FinishedRequest());
  std::array<float, 20> values{};
  values[0] = 50;
  values[12] = 22;
  EXPECT_EQ(0.0f, player.CompareState(values, step));
}

TEST_F(TrajectoryPlayer, EachRequestPlaysAtItsOwnGainAndRequestsThatNeverPlayCountAsFinished) {
  std::vector<TrajectoryActionSystem::Action> played;
  player.SetPlayObserver([&played](const TrajectoryActionSystem::Action& a) { played.push_back(a); });
  TrajectoryAction::gain = 77;  // the static is not what a numbered request plays at
  const std::uint64_t cycle = Request(CYCLE, 40);
  const std::uint64_t replaced = Request(STEP, 10);
  const std::uint64_t step = Request(STEP, 20);
  EXPECT_EQ(replaced, player.FinishedRequest());
  EXPECT_EQ(0u, player.RefusedRequest());  // replaced, not refused
  const std::uint64_t refused = Request(9, 30);
  EXPECT_EQ(refused, player.FinishedRequest());
  EXPECT_EQ(refused, player.RefusedRequest());  // slot 9 is bound to nothing
  while (player.PlayingRequest() != step) Cycle();
  ASSERT_EQ(2u, played.size());
  EXPECT_EQ(cycle, played[0].number);
  EXPECT_EQ(40, played[0].gain);
  EXPECT_EQ(step, played[1].number);
  EXPECT_EQ(20, played[1].gain);
  EXPECT_EQ(5, player.RowCount(STEP));
  EXPECT_EQ(0, player.RowCount(9));
}

TEST_F(TrajectoryPlayer, UnsetGainPlaysAtGainZeroWithAnErrorLine) {
  LogCapture log;
  Request(CYCLE, -1);
  EXPECT_TRUE(log.Contains("playing at gain 0"));
  const std::map<std::string, double> speeds = Speeds(Cycle());
  EXPECT_TRUE(player.IsActing());
  EXPECT_EQ(0, speeds.at("rle3"));
  EXPECT_EQ(0, speeds.at("rae1"));
}

TEST_F(TrajectoryPlayer, JointWithoutAFiniteAngleIsSentZero) {
  body.joints[NaoBot::NAO_RIGHT_HIP2_THIGH].axes[Body::FIRST_AXIS].angle = UnknownAngle;
  body.joints[NaoBot::NAO_HEAD_NECK].axes[Body::FIRST_AXIS].angle =
      std::numeric_limits<float>::quiet_NaN();
  Request(STEP, 40);
  const std::string text = Cycle();
  EXPECT_NE(std::string::npos, text.find("(rle3 0)")) << text;
  EXPECT_NE(std::string::npos, text.find("(he2 0)")) << text;
  EXPECT_NE(std::string::npos, text.find("(rae1 0.2)")) << text;
}

TEST_F(TrajectoryPlayer, SpeedTrajectorySendsItsRowsAsTheyAre) {
  TrajectoryActionSystem::Trajectory speeds;
  speeds.name = "Speeds";
  speeds.kind = 1;
  speeds.continuous = true;
  ASSERT_TRUE(player.AddTrj(speeds, 1));
  std::istringstream stream("0.5 -1.25 0 0 0 0");
  ASSERT_TRUE(player.UpdateTrjFromStream("Speeds", stream));
  player.SetActionType("Speeds", EXTRA);

  // Started from a pending request: the start cycle holds every joint, whatever the kind.
  Request(STEP, 10);
  Run(1);
  Request(EXTRA, 10);
  EXPECT_EQ((Seq{"zeros"}), Run(1));
  ASSERT_EQ(EXTRA, player.GetRunningAction().type);
  const std::map<std::string, double> speedsSent = Speeds(Cycle());
  EXPECT_EQ(0.5, speedsSent.at("rle3"));
  EXPECT_EQ(-1.25, speedsSent.at("lle3"));
  EXPECT_EQ(0, speedsSent.at("rae1"));
}

TEST_F(TrajectoryPlayer, HeadIsServoedTowardsMinus45OutsideAFiveDegreeBand) {
  struct Case {
    float angle;
    const char* command;
  };
  const Case cases[] = {{-45, "(he2 0)"},   {-40, "(he2 0)"}, {-50, "(he2 0)"},
                        {-51, "(he2 1.2)"}, {-30, "(he2 -3)"}, {-42, "(he2 0)"}};
  Request(CYCLE, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    SetAngle(NaoBot::NAO_HEAD_NECK, c.angle);
    const std::string text = Cycle();
    EXPECT_EQ(c.command, text.substr(text.rfind('(')));
    EXPECT_EQ(std::string::npos, text.find("he1"));  // the neck is never commanded
  }
}

TEST_F(TrajectoryPlayer, AnglesComeFromTheWorldModelsPerceptions) {
  ASSERT_TRUE(world.HandlePerception(
      "(time (now 12.5))(HJ (n hj2) (ax -51))(HJ (n rlj3) (ax 17))(HJ (n raj1) (ax 0))"));
  Request(STEP, 10);
  const std::map<std::string, double> speeds = Speeds(Cycle());
  EXPECT_FLOAT_EQ(1.2f, speeds.at("he2"));
  EXPECT_FLOAT_EQ(0.1f, speeds.at("rle3"));  // (22 - 17) * 2 / 100
}

TEST_F(TrajectoryPlayer, JointCoefficientScalesItsJointWithinItsRowsOnly) {
  TrajectoryActionSystem::JointCoefficients coefficient;
  coefficient.fromRow = 1;
  coefficient.toRow = 2;
  coefficient.k = 0.5f;
  player.SetJointCoef(NaoBot::NAO_RIGHT_HIP2_THIGH, coefficient);
  Request(STEP, 20);
  std::vector<double> rle3;
  for (int i = 0; i < 4; ++i) rle3.push_back(Speeds(Cycle()).at("rle3"));
  EXPECT_EQ((std::vector<double>{0.2, 0.2, 0.3, 0.8}), rle3);
}

TEST_F(TrajectoryPlayer, IsInStateComparesTheMeasuredPostureWithBias) {
  Request(STEP, 10);
  Run(1);
  SetAngle(NaoBot::NAO_RIGHT_TORSO_SHOULDER, 21);
  SetAngle(NaoBot::NAO_RIGHT_HIP2_THIGH, 23);
  EXPECT_TRUE(player.IsInState(1, 1.0f));   // 20 and 20 + 2, each within 1
  EXPECT_FALSE(player.IsInState(1, 0.5f));
  EXPECT_FALSE(player.IsInState(0, 1.0f));
  EXPECT_FALSE(player.IsInState(5, 100.0f));  // no such row
}

}  // namespace
