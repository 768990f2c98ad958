// The shipped run directory: every file the player reads loads without a warning or an
// error, every action name the player binds is there with a motion of the right kind, and
// the formations, option and state-space files hold what the strategy and trainers expect.

#include "motion/StateBasedActionSystem.h"
#include "motion/TrajectoryActionSystem.h"
#include "player/Player.h"
#include "runtime/body/NaoBot.h"
#include "runtime/world/WorldModel.h"
#include "support/LogCapture.h"
#include "support/ProcessRunner.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends in a slash, so that the relative names from the lists can be appended directly.
const std::string kRun = std::string(VENDRIK_SOURCE_DIR) + "/run/";
const std::string kTrajectoryList = "Actions/data/trajectory_datafiles.list";
const std::string kStateList = "Actions/data/datafiles.list";

// Reads the bytes unchanged, so that a carriage return reaches the check for it. A file that can't
// be opened gives an empty string, which the callers' checks then report.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline at the end of the file gives no extra line, but a blank line within it comes back as
// an empty string.
std::vector<std::string> ListLines(const std::string& list) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(kRun + list));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The slot is the type number within the action system; which system it belongs to follows from
// the table that the entry stands in.
struct Binding {
  const char* name;
  int slot;
};
// The player's trajectory bindings; KickSideLeft and KickSideRight are crossed.
const Binding kTrajectoryNames[] = {
    {"Walk", 0},       {"TurnRight", 1},  {"UTurnRight", 2}, {"SideRight", 3},
    {"KickLeft", 4},   {"KickRight", 5},  {"KickSideLeft", 7}, {"KickSideRight", 6},
    {"StandBack", 8},  {"StandFront", 9}, {"Zero", 10},      {"Idle", 11},
    {"Bias", 12},      {"Straight", 13},  {"Cross", 14},     {"FallRight", 15},
    {"FallLeft", 16},  {"KickStart", 17}};
const Binding kStateNames[] = {{"reset", 0}, {"walk", 1}};

// Played backward as well as forward, so they must loop.
const std::set<std::string> kContinuous = {"Walk", "TurnRight", "UTurnRight", "SideRight",
                                           "Bias"};
// Postures the player holds with GotoState: one row each.
const std::set<std::string> kPostures = {"Zero", "Idle", "Straight", "Cross", "FallRight",
                                         "FallLeft"};

// The player reads its files from the working directory: a copy of the shipped run
// directory, entered for the life of the fixture.
class InCopyOfRunDirectory {
 public:
  // The old directory is noted before anything changes, because the destructor needs it to go
  // back.
  InCopyOfRunDirectory() : saved_(std::filesystem::current_path()) {
    std::filesystem::copy(kRun, dir_.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::current_path(dir_.Path());
  }
  // The body runs before the members are destroyed, so the process has left the copy by the time
  // dir_ goes.
  ~InCopyOfRunDirectory() { std::filesystem::current_path(saved_); }
  // A second object with the same saved_ would change the working directory once more when it is
  // destroyed.
  InCopyOfRunDirectory(const InCopyOfRunDirectory&) = delete;
  InCopyOfRunDirectory& operator=(const InCopyOfRunDirectory&) = delete;

 private:
  TempDir dir_;
  std::filesystem::path saved_;
};

// Shows what the player keeps to itself.
class ProbePlayer : public Player {
 public:
  ProbePlayer() : Player("Probe") {}
  using BasePlayer::formations;
  using BasePlayer::stateBasedSystem;
  using BasePlayer::trajectorySystem;
  bool SyncMode() const { return syncMode; }
};

class RunDirectory : public ::testing::Test {
 protected:
  // The members are built first, so the working directory is already the copy when the player
  // reads its files. The captures live only in this constructor, so their text is saved before
  // they go, and a test that wants later messages opens its own.
  RunDirectory() {
    LogCapture log({1, 2});
    StderrCapture err;
    player = std::make_unique<ProbePlayer>();
    constructionLog = log.Text() + err.Text();
  }

  // Returns a copy. An unknown name gives a trajectory without rows, which callers notice through
  // their check for rows or through rows.at(0), which throws.
  TrajectoryActionSystem::Trajectory Named(const std::string& name) const {
    const TrajectoryActionSystem& trajectories = *player->trajectorySystem;
    const auto found = trajectories.actionIds.find(name);
    if (found == trajectories.actionIds.end()) return {};
    return trajectories.GetTrajectory(found->second);
  }

  // Must stay declared before player: members are built in this order and destroyed in reverse, so
  // the player lives entirely inside the copied directory.
  InCopyOfRunDirectory in;
  std::unique_ptr<ProbePlayer> player;
  std::string constructionLog;  // warnings and errors, and what went to standard error
};

TEST(RunDirectoryLists, AreLfOnlyAndNameFilesThatExist) {
  const std::set<std::string> extensions = {"trj", "jst", "act", "st", "trans"};
  for (const std::string& list : {kTrajectoryList, kStateList}) {
    SCOPED_TRACE(list);
    const std::string text = ReadFile(kRun + list);
    ASSERT_FALSE(text.empty());
    // Lines are split at the newline alone, so a carriage return would end up in the file's
    // extension.
    EXPECT_EQ(std::string::npos, text.find('\r'));
    EXPECT_EQ('\n', text.back());
    for (const std::string& line : ListLines(list)) {
      SCOPED_TRACE(line);
      ASSERT_FALSE(line.empty());
      // The lists have no comment syntax and no padding: a line is a path and nothing else.
      EXPECT_EQ(std::string::npos, line.find_first_of(" \t#"));
      // For a line without a dot, rfind gives npos and adding 1 wraps to 0, so the whole line is
      // looked up and fails.
      EXPECT_EQ(1u, extensions.count(line.substr(line.rfind('.') + 1)));
      EXPECT_TRUE(std::ifstream(kRun + line).good());
    }
  }
}

TEST_F(RunDirectory, ThePlayerLoadsEveryFileAndBindsEveryNameWithoutAWarning) {
  EXPECT_EQ("", constructionLog);
  for (const Binding& b : kTrajectoryNames) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(ActionTypeBase(b.slot, TrajectoryAction::TRAJ_SYSTEM_ID, 1),
              player->ActionType(b.name));
  }
  for (const Binding& b : kStateNames) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(ActionTypeBase(b.slot, SBAction::ST_SYSTEM_ID, 1), player->ActionType(b.name));
  }
  // As many as there are trajectory bindings. It also leaves type 18 as the next one, which the
  // trainer's walk takes.
  EXPECT_EQ(18, player->trajectorySystem->TrajectoryCount());
  EXPECT_FALSE(player->SyncMode()) << "options.cfg ships sync-mode = 0";
}

TEST_F(RunDirectory, TrajectoriesKeepTheirKindAndStayWithinTheJointLimits) {
  AgentBody limits;
  for (const Binding& b : kTrajectoryNames) {
    SCOPED_TRACE(b.name);
    const auto t = Named(b.name);
    ASSERT_FALSE(t.rows.empty());
    const bool posture = kPostures.count(b.name) == 1;
    // A posture counts as continuous too: "Zero" and "Walk" must have the flag, "KickLeft" must
    // not.
    EXPECT_EQ(posture || kContinuous.count(b.name) == 1, t.continuous);
    if (posture) {
      EXPECT_EQ(1u, t.rows.size());
    }
    if (t.continuous) {
      EXPECT_LE(t.rows.size(), 1000u);
    }
    // The player sends zeros in place of a one-shot motion's last row.
    if (!t.continuous) {
      // With the last two rows equal, the motion has already arrived in the row before the last,
      // so nothing is lost when the last one is not sent.
      EXPECT_EQ(t.rows[t.rows.size() - 2], t.rows.back());
    }
    bool moves = false;
    for (const auto& row : t.rows) {
      for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
        // The limits apply to the sum of row and bias, so a row that is within them by itself can
        // still fail.
        const double angle = row[j] + t.bias[j];
        ASSERT_TRUE(std::isfinite(angle)) << "joint " << j;
        // Joints 0 and 1 are left out of the limit check and of the search for movement; their sum
        // has to be exactly zero.
        if (j < 2) {
          EXPECT_EQ(0, angle) << "the player drives the head and neck";
          continue;
        }
        const auto& info = limits.joints[static_cast<std::size_t>(j)];
        EXPECT_GE(angle, info.axes[0].minAngle) << "joint " << j;
        EXPECT_LE(angle, info.axes[0].maxAngle) << "joint " << j;
        // One joint that differs from the first row, in any later row, is enough to count as
        // movement.
        moves = moves || row[j] != t.rows.front()[j];
      }
    }
    // A motion, not a held copy of one posture.
    if (!posture && b.name != std::string("Bias")) {
      EXPECT_TRUE(moves);
    }
  }
  // The loop refers to a member of the returned copy, which keeps the whole copy alive until the
  // loop ends.
  for (const auto& row : Named("Zero").rows) {
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](double v) { return v == 0; }));
  }
}

TEST_F(RunDirectory, TheTrainersWalkTakesTheBiasRowOutsideTheStreamedJoints) {
  const auto bias = Named("Bias").rows.at(0);
  // The bias is added to the rows, so it must be zero wherever the trainer's own numbers go.
  for (int j : TrajectoryActionSystem::STREAM_JOINTS) EXPECT_EQ(0, bias[j]) << j;
  TrajectoryActionSystem::Trajectory walk;
  walk.name = "TrainingWalk";
  walk.continuous = true;
  LogCapture log({1, 2});
  // The walk has no rows of its own; 500 is the number it is to have.
  player->AddAction(walk, 500);
  EXPECT_EQ("", log.Text());
  EXPECT_EQ(ActionTypeBase(18, TrajectoryAction::TRAJ_SYSTEM_ID, 1),
            player->ActionType("TrainingWalk"));
  const auto added = Named("TrainingWalk");
  for (int i = 0; i < TrajectoryActionSystem::LINE_LENGTH; ++i) {
    const int j = TrajectoryActionSystem::IndexToJoint[i];
    // The bias is compared by joint number, which IndexToJoint gives for each place in a line.
    EXPECT_EQ(bias[j], added.bias[j]) << j;
  }
}

// The strategy's look-ups over a 1 m grid of ball positions: every player index of every
// formation has a finite strategic position on the field, capped as StrategicPosition caps
// it (by the type record whose number is the player index).
TEST_F(RunDirectory, StrategicPositionsStayOnTheFieldForEveryBallPosition) {
  for (int number : {2, 3, 4}) {
    SCOPED_TRACE("formation " + std::to_string(number));
    // Asks for the formation by number, so the result doesn't depend on which formation the player
    // has current.
    const FormationTypeInfo info = player->formations.getFormationTypeInfo(static_cast<FormationT>(number));
    EXPECT_EQ(1, info.getPlayerType(0)) << "index 0 is the goalie";
    for (int index = 0; index < 6; ++index) {
      const Vector2D home = info.getPosHome(index);
      EXPECT_TRUE(std::isfinite(home.x) && std::isfinite(home.y)) << index;
      const double maxX = info.getPlayerTypeInfo(index)->getMaxX();
      // 19 by 13 ball positions for each index, with the ball out to 6 m sideways, beyond the 4.5
      // m that the answer may reach.
      for (int x = -9; x <= 9; ++x) {
        for (int y = -6; y <= 6; ++y) {
          const Vector2D at = player->formations.getStrategicPosition(
              index, Vector2D(static_cast<float>(x), static_cast<float>(y)), maxX, false, 0.75,
              static_cast<FormationT>(number));
          ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y))
              << "index " << index << " ball " << x << "," << y;
          EXPECT_LE(std::abs(at.x), 9) << "index " << index << " ball " << x << "," << y;
          EXPECT_LE(std::abs(at.y), 4.5) << "index " << index << " ball " << x << "," << y;
        }
      }
    }
  }
}

// GotoState on a joint plant without gravity: every joint turns at the speed it was sent
// one cycle before (the server's latency) and stops at its limits. It catches signs, units
// and unreachable angles, not balance.
TEST(RunDirectoryPostures, GotoStateReachesEveryHeldPostureAtItsGainOnAJointPlant) {
  // The gain goes into the request, and the tolerance is the largest CompareState result that
  // counts as having arrived.
  struct Case {
    const char* name;
    const char* from;
    double gain;
    float tolerance;
  };
  const Case cases[] = {{"Zero", "Idle", 10, 5},      {"Idle", "Zero", 10, 2},
                        {"Straight", "Idle", 10, 2},  {"Cross", "Idle", 50, 5},
                        {"FallRight", "Idle", 30, 5}, {"FallLeft", "Idle", 30, 5},
                        {"Idle", "Straight", 10, 2}};
  WorldModel world(nullptr);
  TrajectoryActionSystem trajectories(world);
  // There is no player here to set the system up, so the number is given by hand; the requests
  // below carry TRAJ_SYSTEM_ID and must match it.
  trajectories.SetSystemId(1);
  for (const std::string& file : ListLines(kTrajectoryList)) {
    const bool trj = file.substr(file.rfind('.') + 1) == "trj";
    ASSERT_TRUE(trj ? trajectories.LoadTRJFile(kRun + file) : trajectories.LoadJSTFile(kRun + file));
  }
  for (const Binding& b : kTrajectoryNames) trajectories.SetActionType(b.name, b.slot);
  const auto named = [&](const std::string& name) {
    return trajectories.GetTrajectory(trajectories.actionIds.at(name));
  };
  // Turns the table of effector names round, so that a command's name leads back to the joint it
  // moves.
  std::map<std::string, int> jointOfEffector;
  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) jointOfEffector[NaoBot::JointEffector[j]] = j;
  // The plant moves the joints of the very world that the action system was built on, so what it
  // does is there for the next cycle.
  AgentBody& body = world.body;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.name);
    const auto start = named(c.from).rows.at(0);
    for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
      // Each case starts at rest in its first posture, whatever the case before it left behind.
      body.joints[static_cast<std::size_t>(j)].SetJointAxis(Body::FIRST_AXIS,
                                                            static_cast<float>(start[j]), 0);
    }
    // The result is used without a check for the end, so a name in cases must also stand in
    // kTrajectoryNames.
    const auto slot = std::find_if(std::begin(kTrajectoryNames), std::end(kTrajectoryNames),
                                   [&](const Binding& b) { return b.name == std::string(c.name); })->slot;
    // Numbers the requests from 1 to 7 by the place in cases. This needs c to be a reference,
    // since the address of a copy would not lie in the array.
    const std::uint64_t request = static_cast<std::uint64_t>(&c - cases) + 1;
    trajectories.SwitchToNewRequest(
        ActionRequest{ActionTypeBase(slot, TrajectoryAction::TRAJ_SYSTEM_ID, 1), c.gain, request});
    std::map<int, double> sent;  // rad/s, applied in the next cycle
    int cycles = 0;
    // The order within a cycle makes the latency: compare, move by the speeds of the cycle before,
    // then let Act give new ones. In the first cycle sent is empty and nothing moves.
    for (;; ++cycles) {
      std::array<float, TrajectoryActionSystem::LINE_LENGTH> measured{};
      for (int i = 0; i < TrajectoryActionSystem::LINE_LENGTH; ++i) {
        measured[i] = body.joints[static_cast<std::size_t>(TrajectoryActionSystem::IndexToJoint[i])]
                          .Axis(Body::FIRST_AXIS);
      }
      // Stops at 500 cycles, so a posture that is never reached fails the check after the loop
      // instead of hanging the test.
      if (trajectories.CompareState(measured, request) <= c.tolerance || cycles == 500) break;
      for (const auto& command : sent) {
        auto& axis = body.joints[static_cast<std::size_t>(command.first)].axes[0];
        // Turns rad/s into degrees for a cycle of 0.02 s: a speed of 1 moves the joint by about
        // 1.15 degrees.
        const float moved = axis.angle + static_cast<float>(command.second * 0.02 * 180 / M_PI);
        axis.angle = std::min(std::max(moved, axis.minAngle), axis.maxAngle);
      }
      trajectories.Act();
      std::istringstream text(trajectories.commands.str());
      // Emptied after copying, or the next cycle would read the old commands again.
      trajectories.commands.str("");
      // A joint without a command in this cycle stands still in the next one, as its old speed is
      // dropped.
      sent.clear();
      char open = 0, close = 0;
      std::string effector;
      // Takes one command per round: "(he2 0)" gives the bracket, "he2", 0 and the closing
      // bracket. The loop ends when no full command is left.
      for (double speed = 0; text >> open >> effector >> speed >> close;) {
        sent[jointOfEffector.at(effector)] = speed;
      }
    }
    // 250 cycles of 0.02 s make the 5 s.
    EXPECT_LT(cycles, 250) << "reached within 5 s";
    trajectories.Stop();
    // Stop may need further cycles to take effect, so Act runs up to 100 times and its commands
    // are thrown away. The next case must start with nothing acting.
    for (int i = 0; i < 100 && trajectories.IsActing(); ++i) {
      trajectories.Act();
      trajectories.commands.str("");
    }
    ASSERT_FALSE(trajectories.IsActing());
  }
}

// The formations file as text: its blocks of nine number lines. The strategy uses blocks
// 2 (ball between x -3 and 3, and at start), 3 (ball x < -3) and 4 (ball x > 3).
struct FormationBlock {
  // Kept as text, because the checks look at how a number is written as well as at its value.
  std::vector<std::vector<std::string>> lines;  // the nine lines' number tokens
  double Number(int line, int i) const { return std::stod(lines.at(line).at(i)); }
};

// Collects number lines until there are nine and files them under the number that starts the
// first. Blank lines and lines with # in the first column don't count, and a repeated number
// replaces the earlier block.
std::map<int, FormationBlock> ReadFormationBlocks() {
  std::map<int, FormationBlock> blocks;
  std::istringstream in(ReadFile(kRun + "formations.conf"));
  std::vector<std::vector<std::string>> pending;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream tokens(line);
    pending.emplace_back(std::istream_iterator<std::string>(tokens), std::istream_iterator<std::string>());
    if (pending.size() == 9) {
      blocks[std::stoi(pending[0].at(0))].lines = pending;
      pending.clear();
    }
  }
  // Ten number lines, for example, would make one block and leave one line pending.
  EXPECT_TRUE(pending.empty()) << "the file ends inside a block";
  return blocks;
}

TEST(RunDirectoryFormations, HoldThreeCompleteBlocksWithTheGoalieFirstAndHomesApart) {
  const auto blocks = ReadFormationBlocks();
  ASSERT_EQ((std::set<int>{2, 3, 4}), [&] {
    std::set<int> numbers;
    for (const auto& b : blocks) numbers.insert(b.first);
    return numbers;
  }());
  // Number of values per line, and whether the reader scans the line as integers.
  const std::size_t counts[9] = {1, 6, 6, 6, 9, 9, 9, 9, 9};
  const bool integers[9] = {true, false, false, true, false, false, true, false, false};
  for (const auto& entry : blocks) {
    SCOPED_TRACE("formation " + std::to_string(entry.first));
    const FormationBlock& f = entry.second;
    for (int line = 0; line < 9; ++line) {
      // Stops the test on a wrong count, because the checks below pick values by their place in
      // the line.
      ASSERT_EQ(counts[line], f.lines[line].size()) << "line " << line;
      for (const std::string& token : f.lines[line]) {
        std::size_t used = 0;
        const double value = std::stod(token, &used);
        // std::stod stops quietly at the first character that doesn't fit: "1.5x" gives 1.5 with 3
        // characters used out of 4.
        EXPECT_EQ(token.size(), used) << token;
        EXPECT_TRUE(std::isfinite(value)) << token;
        // "1.0" would scan as 1 and then 0 for the next value.
        if (integers[line]) {
          EXPECT_EQ(std::string::npos, token.find_first_of(".eE")) << token;
        }
      }
    }
    EXPECT_EQ(1, f.Number(3, 0)) << "player index 0 is the goalie";
    for (int p = 1; p < 6; ++p) EXPECT_NE(1, f.Number(3, p)) << "one goalie only";
    for (int p = 0; p < 6; ++p) {
      const double x = f.Number(1, p), y = f.Number(2, p);
      EXPECT_GE(f.Number(3, p), 0);
      EXPECT_LE(f.Number(3, p), 8);
      EXPECT_LT(x, 0) << "home of index " << p << " in the own half";
      EXPECT_GE(x, -9);
      EXPECT_LE(std::abs(y), 6);
      // A home at (-1, 1) is only 1.41 m from the centre and fails, while (-1.5, 1.5) at 2.12 m
      // passes.
      EXPECT_GT(std::hypot(x, y), 2) << "home of index " << p << " outside the centre circle";
      // Going only up to p compares each of the 15 pairs once and never a player with itself.
      for (int q = 0; q < p; ++q) {
        EXPECT_GE(std::hypot(x - f.Number(1, q), y - f.Number(2, q)), 1.5)
            << "homes of " << p << " and " << q;
      }
    }
    // These lines have an entry for each of the nine types, not for each of the six players.
    for (int t = 0; t < 9; ++t) {
      EXPECT_LE(f.Number(7, t), f.Number(8, t)) << "minX above maxX for type " << t;
      EXPECT_GE(f.Number(7, t), -9);
      EXPECT_LE(f.Number(8, t), 9);
    }
  }
}

TEST(RunDirectoryFiles, OptionsTurnSyncOffAndTheStateSpaceHasItsFourDimensions) {
  const std::string options = ReadFile(kRun + "options.cfg");
  std::istringstream in(options);
  std::vector<std::string> settings;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') settings.push_back(line);
  }
  // Compares the complete list of settings, so an added or repeated setting fails as well as a
  // changed one.
  EXPECT_EQ(std::vector<std::string>{"sync-mode = 0"}, settings);

  // "test.txt": records of id, min, max and step; dimension i has (max - min) / step + 1
  // states.
  std::istringstream records(ReadFile(kRun + "test.txt"));
  std::map<int, int> states;
  for (int id, min, max, step; records >> id >> min >> max >> step;) {
    // Checked before the division below, which a step of 0 would break.
    ASSERT_GT(step, 0);
    ASSERT_GE(max, min);
    // From 0 to 8 in steps of 2 there are 8 / 2 + 1 = 5 states. The division drops a remainder,
    // and emplace keeps the first record if an id comes twice.
    states.emplace(id, (max - min) / step + 1);
  }
  EXPECT_EQ((std::map<int, int>{{0, 5}, {1, 10}, {2, 7}, {3, 1}}), states);
}

}  // namespace
