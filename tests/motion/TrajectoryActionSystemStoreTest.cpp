#include "motion/TrajectoryActionSystem.h"

#include "runtime/agent/ActionManager.h"
#include "runtime/logging/Exception.h"
#include "runtime/world/WorldModel.h"
#include "support/LogCapture.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

using Trajectory = TrajectoryActionSystem::Trajectory;

const std::string kFixtures = std::string(VENDRIK_FIXTURE_DIR) + "/trajectory/";

class TrajectoryStore : public ::testing::Test {
 protected:
  TrajectoryStore() : world(nullptr), store(world) {}

  /// 20 numbers in file order: start, start + 1, ...
  static std::string Line(double start) {
    std::ostringstream line;
    for (int i = 0; i < 20; ++i) line << start + i << ' ';
    return line.str() + '\n';
  }

  int IdOf(const std::string& name) const {
    const auto found = store.actionIds.find(name);
    return found == store.actionIds.end() ? -1 : found->second;
  }

  WorldModel world;
  TrajectoryActionSystem store;
  TempDir dir;
};

TEST_F(TrajectoryStore, TrjFilePlacesBiasAndRowsThroughTheJointTable) {
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  const Trajectory t = store.GetTrajectory(0);
  EXPECT_EQ("Placement", t.name);
  EXPECT_TRUE(t.continuous);
  EXPECT_EQ(0, t.kind);
  ASSERT_EQ(3u, t.rows.size());
  EXPECT_EQ(0, IdOf("Placement"));

  // Number i of a line (1000 + i in the bias, 100 * (row + 1) + i in a row) lands on
  // joint IndexToJoint[i]: first on joint 2, second on 12, twentieth on 21.
  EXPECT_EQ(1000, t.bias[2]);
  EXPECT_EQ(1001, t.bias[12]);
  EXPECT_EQ(1019, t.bias[21]);
  EXPECT_EQ(100, t.rows[0][2]);
  EXPECT_EQ(312, t.rows[2][8]);
  EXPECT_EQ(219, t.rows[1][21]);
  for (int i = 0; i < 20; ++i) {
    const int joint = TrajectoryActionSystem::IndexToJoint[i];
    EXPECT_EQ(1000 + i, t.bias[joint]) << "bias, joint " << joint;
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(100 * (row + 1) + i, t.rows[row][joint]) << "row " << row << ", joint " << joint;
    }
  }
  // Head and neck are nobody's in a trajectory file.
  for (const auto& line : {t.bias, t.rows[0], t.rows[1], t.rows[2]}) {
    EXPECT_EQ(0, line[0]);
    EXPECT_EQ(0, line[1]);
  }
}

TEST_F(TrajectoryStore, LoadersTraceEachTrajectoryTheyAdd) {
  LogCapture log({7});
  const std::string trj = kFixtures + "placement.trj";
  const std::string jst = kFixtures + "posture.jst";
  ASSERT_TRUE(store.LoadTRJFile(trj));
  ASSERT_TRUE(store.LoadJSTFile(jst));
  Trajectory walk;
  walk.name = "TrainingWalk";
  ASSERT_TRUE(store.AddTrj(walk, 500));
  EXPECT_EQ((std::vector<std::string>{
                "Loading action: Placement from: " + trj + " no: 3 continuous: 1",
                "arr size: 3",
                "Loading action: Idle from: " + jst,
                "arr size: 1",
                "Loading action: TrainingWalk from stream, no: 500 continuous: 0",
            }),
            log.Lines());
}

TEST_F(TrajectoryStore, FileCutShortKeepsZerosAndItsFullRowCount) {
  LogCapture log;
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "cut_short.trj"));
  const Trajectory t = store.GetTrajectory(0);
  ASSERT_EQ(3u, t.rows.size());
  EXPECT_FALSE(t.continuous);
  EXPECT_EQ(0, IdOf("CutShort"));
  EXPECT_EQ(29, t.rows[0][21]);  // the first rows are whole
  EXPECT_EQ(37, t.rows[2][5]);   // seventh number of the last row: joint 5
  EXPECT_EQ(0, t.rows[2][15]);   // eighth number on: never read
  EXPECT_EQ(0, t.rows[2][21]);
  EXPECT_TRUE(log.Contains("cut short"));
}

TEST_F(TrajectoryStore, JstFileIsAContinuousOneRowPostureWithoutBias) {
  ASSERT_TRUE(store.LoadJSTFile(kFixtures + "posture.jst"));
  const Trajectory t = store.GetTrajectory(0);
  EXPECT_EQ("Idle", t.name);
  EXPECT_TRUE(t.continuous);
  ASSERT_EQ(1u, t.rows.size());
  EXPECT_EQ(0.5, t.rows[0][2]);
  EXPECT_EQ(19.5, t.rows[0][21]);
  EXPECT_EQ(0, t.rows[0][0]);
  EXPECT_EQ(TrajectoryActionSystem::Situation{}, t.bias);
}

TEST_F(TrajectoryStore, UnusableFilesAddAndRegisterNothing) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;  // nullptr: the file does not exist
  };
  const Case cases[] = {
      {"missing file", "none.trj", nullptr},
      {"empty file", "empty.trj", ""},
      {"name only", "name.trj", "Walk\n"},
      {"row count not a number", "word.trj", "Walk three 0\n"},
      {"negative row count", "negative.trj", "Walk -3 0\n"},
      {"zero rows", "zero.trj", "Walk 0 1\n"},
      {"too many rows", "huge.trj", "Walk 100001 0\n"},
      {"row count past any integer", "overflow.trj", "Walk 99999999999999999999 0\n"},
      {"missing posture", "none.jst", nullptr},
      {"posture without name", "empty.jst", "  \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.text ? dir.Write(c.file, c.text) : dir.Path() + "/" + c.file;
    LogCapture log;
    const bool jst = std::string(c.file).find(".jst") != std::string::npos;
    EXPECT_FALSE(jst ? store.LoadJSTFile(path) : store.LoadTRJFile(path));
    EXPECT_EQ(0, store.TrajectoryCount());
    EXPECT_TRUE(store.actionIds.empty());
    EXPECT_EQ(1u, log.Lines().size());
  }
}

TEST_F(TrajectoryStore, MalformedFilesLoadWhatComesBeforeTheFault) {
  struct Case {
    const char* name;
    std::string text;
    bool continuous;
    double bias2;
    double lastRow2;
  };
  const Case cases[] = {
      {"continuous flag 2", "A 2 2\n" + Line(1) + Line(5) + Line(9), false, 0, 0},
      {"word in the bias", "B 2 1\n1 2 x\n" + Line(5) + Line(9), true, 1, 0},
      {"largest row count, no rows", "C 100000 0\n", false, 0, 0},
      // Played as a float, it would be an infinite target: the cast is undefined.
      {"angle beyond a float", "E 2 1\n" + Line(1) + Line(5) + "1e300" + Line(9).substr(1), true, 1, 0},
      {"whole file", "D 2 1\n" + Line(1) + Line(5) + Line(9), true, 1, 9},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store.LoadTRJFile(dir.Write(std::to_string(id) + ".trj", c.text)));
    const Trajectory t = store.GetTrajectory(id++);
    EXPECT_EQ(c.continuous, t.continuous);
    EXPECT_EQ(c.bias2, t.bias[2]);
    EXPECT_EQ(c.lastRow2, t.rows.back()[2]);
  }
  EXPECT_EQ(100000u, store.GetTrajectory(2).rows.size());
  EXPECT_EQ(5, store.GetTrajectory(3).rows.front()[2]);
}

TEST_F(TrajectoryStore, DuplicateNameThrowsAndTheFirstKeepsItsId) {
  ASSERT_TRUE(store.LoadJSTFile(kFixtures + "posture.jst"));
  const std::string again = dir.Write("again.trj", "Idle 1 0\n" + Line(0) + Line(0));
  EXPECT_THROW(store.LoadTRJFile(again), Exception);
  EXPECT_EQ(0, IdOf("Idle"));
  EXPECT_EQ(1, store.TrajectoryCount());
  EXPECT_EQ(1u, store.GetTrajectory(0).rows.size());

  Trajectory added;
  added.name = "Idle";
  EXPECT_THROW(store.AddTrj(added, 5), Exception);
  EXPECT_EQ(1, store.TrajectoryCount());
}

TEST_F(TrajectoryStore, IdsFollowLoadOrderAcrossFilesAndAddedTrajectories) {
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  ASSERT_TRUE(store.LoadJSTFile(kFixtures + "posture.jst"));
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "cut_short.trj"));
  Trajectory walk;
  walk.name = "TrainingWalk";
  ASSERT_TRUE(store.AddTrj(walk, 500));
  EXPECT_EQ(0, IdOf("Placement"));
  EXPECT_EQ(1, IdOf("Idle"));
  EXPECT_EQ(2, IdOf("CutShort"));
  EXPECT_EQ(3, IdOf("TrainingWalk"));
  EXPECT_EQ("TrainingWalk", store.GetTrajectory(3).name);
}

TEST_F(TrajectoryStore, AddedTrajectoryTakesItsBiasFromTheBiasPosture) {
  Trajectory walk;
  walk.name = "TrainingWalk";
  walk.kind = 1;
  walk.continuous = true;
  walk.rows.assign(3, TrajectoryActionSystem::Situation{});  // the template's rows and bias are not used
  walk.bias[3] = 7;

  ASSERT_TRUE(store.AddTrj(walk, 500));
  Trajectory t = store.GetTrajectory(0);
  EXPECT_EQ(500u, t.rows.size());
  EXPECT_EQ(1, t.kind);
  EXPECT_TRUE(t.continuous);
  EXPECT_EQ(TrajectoryActionSystem::Situation{}, t.bias);  // no "Bias" loaded yet

  // A "Bias" posture: 5 for joint 8 (the 13th number).
  ASSERT_TRUE(store.LoadJSTFile(dir.Write("bias.jst", "Bias 0 0 0 0 0 0 0 0 0 0 0 0 5 0 0 0 0 0 0 3\n")));
  walk.name = "SecondWalk";
  walk.continuous = false;
  ASSERT_TRUE(store.AddTrj(walk, 500));
  t = store.GetTrajectory(2);
  EXPECT_EQ(5, t.bias[8]);
  EXPECT_EQ(3, t.bias[21]);
  EXPECT_EQ(0, t.bias[3]);
  EXPECT_EQ(TrajectoryActionSystem::Situation{}, t.rows[499]);
}

TEST_F(TrajectoryStore, AddedTrajectoryNeedsRows) {
  Trajectory empty;
  empty.name = "Empty";
  LogCapture log;
  EXPECT_FALSE(store.AddTrj(empty, 0));
  EXPECT_FALSE(store.AddTrj(empty, 100001));
  EXPECT_EQ(0, store.TrajectoryCount());
  EXPECT_EQ(-1, IdOf("Empty"));
  EXPECT_EQ(2u, log.Lines().size());
}

TEST_F(TrajectoryStore, StreamUpdateConsumesSixNumbersPerRowIntoTheLegPitchJoints) {
  Trajectory walk;
  walk.name = "TrainingWalk";
  ASSERT_TRUE(store.AddTrj(walk, 500));
  std::ostringstream text;
  for (int n = 0; n < 3000; ++n) text << n << (n % 6 == 5 ? '\n' : ' ');
  text << "next";
  std::istringstream stream(text.str());
  ASSERT_TRUE(store.UpdateTrjFromStream("TrainingWalk", stream));
  std::string rest;
  stream >> rest;
  EXPECT_EQ("next", rest);  // exactly 3000 numbers were taken

  const Trajectory t = store.GetTrajectory(0);
  const TrajectoryActionSystem::Situation& last = t.rows[499];
  EXPECT_EQ(2994, last[8]);
  EXPECT_EQ(2995, last[18]);
  EXPECT_EQ(2996, last[9]);
  EXPECT_EQ(2997, last[19]);
  EXPECT_EQ(2998, last[10]);
  EXPECT_EQ(2999, last[20]);

  // The other joints keep their values.
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  std::istringstream small("1 2 3 4 5 6  7 8 9 10 11 12  13 14 15 16 17 18");
  ASSERT_TRUE(store.UpdateTrjFromStream("Placement", small));
  const Trajectory p = store.GetTrajectory(1);
  EXPECT_EQ(13, p.rows[2][8]);
  EXPECT_EQ(18, p.rows[2][20]);
  EXPECT_EQ(300, p.rows[2][2]);
  EXPECT_EQ(319, p.rows[2][21]);
  EXPECT_EQ(1012, p.bias[8]);
}

TEST_F(TrajectoryStore, StreamUpdateOfAnUnknownNameReadsNothing) {
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  std::istringstream stream("1 2 3");
  LogCapture log;
  EXPECT_FALSE(store.UpdateTrjFromStream("placement", stream));
  EXPECT_TRUE(log.Contains("trying to update an invalid trajectory"));
  int first = 0;
  stream >> first;
  EXPECT_EQ(1, first);
}

TEST_F(TrajectoryStore, FailedStreamUpdateLeavesTheTrajectoryUnchanged) {
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  const Trajectory before = store.GetTrajectory(0);
  {
    std::istringstream stream("1 2 3 4 5 6 7 8 x 10");
    LogCapture log;
    EXPECT_FALSE(store.UpdateTrjFromStream("Placement", stream));
    EXPECT_EQ(1u, log.Lines().size());
  }
  {
    // The optimiser link's stream throws on a failed extraction; the error reaches the
    // trainer.
    std::istringstream stream("1 2 3 4 5 6 7");
    stream.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
    LogCapture log;
    EXPECT_THROW(store.UpdateTrjFromStream("Placement", stream), std::ios_base::failure);
    EXPECT_EQ(1u, log.Lines().size());
  }
  // A number a float cannot hold would be an infinite angle at play: the update ends
  // with an error naming it, whether or not the stream throws.
  const struct {
    const char* number;
    const char* shown;
  } beyond[] = {{"1e300", "1e+300"}, {"-3.5e38", "-3.5e+38"}};
  for (const auto& c : beyond) {
    SCOPED_TRACE(c.number);
    std::istringstream stream(std::string("1 2 3 ") + c.number + " 5 6 7 8 9 10 11 12 13 14 15 16 17 18");
    try {
      store.UpdateTrjFromStream("Placement", stream);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string("Trajectory Placement not updated: number 4 of 18, ") + c.shown +
                    ", is no angle a float can hold",
                e.what());
    }
  }
  EXPECT_EQ(before.rows, store.GetTrajectory(0).rows);
  // The largest a float holds is taken.
  std::istringstream largest("3.4e38 -3.4e38 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18");
  ASSERT_TRUE(store.UpdateTrjFromStream("Placement", largest));
  EXPECT_EQ(-3.4e38, store.GetTrajectory(0).rows[0][18]);
}

namespace {

// A peer that sends `head`, then one endless number: digits for as long as they are
// read (up to `limit`, then the end). It counts the digits taken from it.
class EndlessNumber : public std::streambuf {
 public:
  EndlessNumber(std::string head, std::size_t limit) : head_(std::move(head)), limit_(limit) {
    digits_.fill('1');
    setg(head_.data(), head_.data(), head_.data() + head_.size());
  }
  std::size_t DigitsGiven() const { return given_; }

 protected:
  int_type underflow() override {
    if (given_ >= limit_) return traits_type::eof();
    setg(digits_.data(), digits_.data(), digits_.data() + digits_.size());
    given_ += digits_.size();
    return traits_type::to_int_type(digits_[0]);
  }

 private:
  std::string head_;
  std::array<char, 4096> digits_;
  std::size_t limit_;
  std::size_t given_ = 0;
};

}  // namespace

TEST_F(TrajectoryStore, StreamUpdateTakesANumberWrittenInTheLongestTextAllowed) {
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  const std::size_t longest = TrajectoryActionSystem::MAX_NUMBER_TEXT;
  std::istringstream stream("1." + std::string(longest - 2, '0') +
                            " 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n");
  LogCapture log;
  ASSERT_TRUE(store.UpdateTrjFromStream("Placement", stream));
  EXPECT_EQ(1, store.GetTrajectory(0).rows[0][8]);
  EXPECT_EQ(18, store.GetTrajectory(0).rows[2][20]);
  EXPECT_TRUE(log.Lines().empty()) << log.Text();
}

// The stream library keeps every character of a number it reads: one number without end
// from the optimiser would fill the memory while the trainer waited for its end.
TEST_F(TrajectoryStore, StreamUpdateGivesUpOnANumberLongerThanAnyNumberIsWritten) {
  ASSERT_TRUE(store.LoadTRJFile(kFixtures + "placement.trj"));
  const Trajectory before = store.GetTrajectory(0);
  const struct {
    const char* name;
    std::string head;  // sent before the endless number
    bool throwing;     // set to throw, as the optimiser link is
    const char* logged;
  } cases[] = {
      {"first number", "", false,
       "Trajectory Placement not updated: number 1 of 18 is longer than 256 characters: \"1111"},
      {"after three numbers", "1 2 3\n", false, "number 4 of 18 is longer than 256 characters"},
      {"on a stream that throws", "1 2 ", true, "number 3 of 18 is longer than 256 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EndlessNumber peer(c.head, 16u << 20);
    std::istream stream(&peer);
    if (c.throwing) stream.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
    LogCapture log;
    EXPECT_FALSE(store.UpdateTrjFromStream("Placement", stream));
    // Given up within a few of the peer's chunks, not after its 16 MiB.
    EXPECT_LE(peer.DigitsGiven(), 4u * 4096);
    ASSERT_EQ(1u, log.Lines().size()) << log.Text();
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    // What the line shows of the number is cut.
    EXPECT_LT(log.Text().size(), 250u) << log.Text();
  }
  EXPECT_EQ(before.rows, store.GetTrajectory(0).rows);
}

// The trainer adds and refills trajectories on its own thread while the action thread
// plays from the same store; run under ThreadSanitizer this shows the store's locking.
// The action thread plays until the trainer is done, so every change the trainer makes
// overlaps with cycles being played, and the trainer refills the very trajectory being
// played between its calls into the action manager (whose lock alone would order them).
TEST(TrajectoryStoreThreads, TrainerChangesTheStoreWhileTheActionThreadPlays) {
  WorldModel world(nullptr);
  for (auto& joint : world.body.joints) joint.SetJointAxis(Body::FIRST_AXIS, 0, 0);
  ActionManager manager;
  auto* owned = new TrajectoryActionSystem(world);
  TrajectoryActionSystem& system = *owned;
  manager.RegisterActionSystem(owned);
  const int id = TrajectoryAction::TRAJ_SYSTEM_ID;
  ASSERT_TRUE(system.LoadTRJFile(kFixtures + "cycle3.trj"));
  ASSERT_TRUE(system.LoadTRJFile(kFixtures + "step5.trj"));
  manager.SetActionType("Cycle", ActionTypeBase(0, id));
  manager.SetActionType("Step", ActionTypeBase(1, id));
  TrajectoryAction::gain = 30;

  constexpr int ADDED = 40;
  constexpr int REFILLS = 10;
  constexpr int MIN_CYCLES = 200;
  std::atomic<bool> trainerDone{false};
  boost::thread action([&] {
    for (int cycle = 0; cycle < MIN_CYCLES || !trainerDone; ++cycle) {
      if (cycle % 25 == 0) manager.SetNextAction(ActionTypeBase(cycle % 50 == 0 ? 0 : 1, id));
      manager.Act();
    }
  });

  for (int n = 0; n < ADDED; ++n) {
    Trajectory walk;
    walk.name = "Walk" + std::to_string(n);
    system.AddTrj(walk, 50);  // appending moves the stored trajectories
    manager.SetActionType(walk.name.c_str(), ActionTypeBase(1, id));
    std::ostringstream numbers;
    for (int k = 0; k < 300; ++k) numbers << n << ' ';
    for (int refill = 0; refill < REFILLS; ++refill) {
      std::istringstream stream(numbers.str());
      system.UpdateTrjFromStream(walk.name, stream);
      std::istringstream cycle("0 0 0 0 0 0  1 1 1 1 1 1  2 2 2 2 2 2");
      system.UpdateTrjFromStream("Cycle", cycle);
      system.CompareState({}, 1);
      system.IsInState(0, 1);
    }
    manager.GetRunningAction();
    if (n % 8 == 0) manager.Stop();
  }
  trainerDone = true;
  action.join();

  EXPECT_EQ(2 + ADDED, system.TrajectoryCount());
  const Trajectory last = system.GetTrajectory(1 + ADDED);
  EXPECT_EQ(ADDED - 1, last.rows[49][20]);
}

}  // namespace
