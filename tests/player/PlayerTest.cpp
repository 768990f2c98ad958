/*
 * Builds players from temporary run directories and checks what construction loads, binds and
 * reports, then how added trajectories and run modes behave. The player reads its files by
 * relative path, so a test fills a directory, enters it and starts any captures before it
 * constructs the player, whose constructor does the reading and reporting. ProbePlayer opens the
 * inherited state that the checks look at, and one table of names and numbers serves both the run
 * with files and the run without. TrajectoryAction::gain is shared by the whole process, so a
 * value set in one test stays for the tests after it.
 */
#include "player/Player.h"
#include "runtime/logging/Exception.h"
#include "support/InDirectory.h"
#include "support/LogCapture.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shows what the player keeps to itself.
class ProbePlayer : public Player {
 public:
  ProbePlayer() : Player("Probe") {}
  using BaseAgent::actionManager;
  using BasePlayer::auralMessages;
  using BasePlayer::formations;
  using BasePlayer::lastPlayMode;
  using BasePlayer::stateBasedSystem;
  using BasePlayer::trajectorySystem;
  bool SyncMode() const { return syncMode; }
  // Copies the text without emptying the stream, so a comparison also sees whatever earlier calls
  // have left there.
  std::string Commands() const { return commandStream.str(); }
  ActionTypeBase Pending() const { return pendingAction; }
  int plays = 0;
  // Counts instead of playing, so a test can tell from the number alone whether Think came this
  // way.
  void Play() override { ++plays; }
};

struct Expected {
  const char* name;
  int type;
  int system;
};

// The order matters: the test without files builds the expected "Unbound action names:" line by
// walking this table. Names differ by case, so "walk" is type 1 of system 0 while "Walk" is type 0
// of system 1.
const Expected BINDINGS[] = {
    {"reset", 0, 0},       {"walk", 1, 0},        {"Walk", 0, 1},         {"TurnRight", 1, 1},
    {"UTurnRight", 2, 1},  {"SideRight", 3, 1},   {"KickLeft", 4, 1},     {"KickRight", 5, 1},
    {"KickSideLeft", 7, 1}, {"KickSideRight", 6, 1}, {"StandBack", 8, 1}, {"StandFront", 9, 1},
    {"Zero", 10, 1},       {"Idle", 11, 1},       {"Bias", 12, 1},        {"Straight", 13, 1},
    {"Cross", 14, 1},      {"FallRight", 15, 1},  {"FallLeft", 16, 1},    {"KickStart", 17, 1}};

}  // namespace

TEST(Player, BuildsFromAFullRunDirectoryWithoutAComplaint) {
  TempDir dir;
  WritePlayerFiles(dir);
  InDirectory in(dir.Path());
  LogCapture log({2});
  StderrCapture err;
  ProbePlayer player;

  EXPECT_EQ("", err.Text());
  EXPECT_EQ("", log.Text());
  // The table writes the systems as plain 0 and 1, so these two checks tie its numbers to the
  // constants.
  EXPECT_EQ(0, SBAction::ST_SYSTEM_ID);
  EXPECT_EQ(1, TrajectoryAction::TRAJ_SYSTEM_ID);
  for (const Expected& e : BINDINGS) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(ActionTypeBase(e.type, e.system, 1), player.ActionType(e.name));
  }
  ASSERT_EQ(1u, player.auralMessages.size());
  EXPECT_EQ(std::string("`1"), player.auralMessages.begin()->first);
  EXPECT_EQ(FOLLOWER_COST, player.auralMessages.begin()->second);
  EXPECT_EQ(PLAY_MODE_UNKNOWN, player.lastPlayMode);
  EXPECT_EQ(2, player.formations.getFormation());
  EXPECT_EQ(1, player.formations.getPlayerInFormation(INVALID_OBJECT));
  // Reads formation 0 by its number, although the current formation is 2.
  EXPECT_FLOAT_EQ(-5, player.formations.getFormationTypeInfo(FormationT{0}).getPosHome(1).x);
  EXPECT_EQ("Probe", player.WM().teamName);
  EXPECT_FALSE(player.SyncMode());
}

// Missing files must not stop the constructor. The complaints are compared as whole texts, so an
// extra line or another order fails too.
TEST(Player, WithoutItsFilesStartsAndNamesTheUnboundActions) {
  TempDir dir;
  InDirectory in(dir.Path());
  LogCapture log({2});
  StderrCapture err;
  ProbePlayer player;

  std::string unbound = "Unbound action names:";
  for (const Expected& e : BINDINGS) unbound += std::string(" ") + e.name;
  EXPECT_EQ("(readValues::readValues) Could not open file 'formations.conf'\n"
            "(Formations::Formations) Error reading file formations.conf\n" +
                unbound + "\n",
            err.Text());
  std::string expectedLog = "Cannot open file: Actions/data/datafiles.list\n"
                            "Cannot open file: Actions/data/trajectory_datafiles.list\n";
  // One line for each entry of BINDINGS, 2 of system 0 and 18 of system 1; a new binding must
  // raise this 20 as well.
  for (int i = 0; i < 20; ++i) expectedLog += "Invalid act type requested!\n";
  EXPECT_EQ(expectedLog, log.Text());

  // A Walk request finds nothing to play: at most the head is held, nothing runs.
  player.actionManager.SetNextAction(ActionTypeBase(0, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
  const std::string commands = player.actionManager.Act();
  EXPECT_TRUE(commands.empty() || commands == "(he2 0)") << commands;
  EXPECT_FALSE(player.actionManager.IsActing());
}

namespace {

std::string Zeros() { return "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"; }

// The names come in the order in which actionIds is walked, which is by name and not by loading:
// "Kick" is loaded before "F" but is expected after it.
std::vector<std::string> Names(const ActionSystem& system) {
  std::vector<std::string> names;
  for (const auto& entry : system.actionIds) names.push_back(entry.first);
  return names;
}

}  // namespace

TEST(Player, ListLinesPickTheirSystemByTheTextAfterTheLastDot) {
  TempDir dir;
  WritePlayerFiles(dir);
  // Only this file defines state P. The actions in d.st and e.trans refer to it, and c.act stands
  // before them in the list.
  dir.Write("c.act", "(State (name P) (NAO_RIGHT_TORSO_SHOULDER (axis1 0)))\n(Action (name c) (Acting (state (name P))))\n");
  dir.Write("d.st", "(Action (name d) (Acting (state (name P))))\n");
  dir.Write("e.trans", "(Transition (From P) (To P) (Step (name s) (NAO_RIGHT_TORSO_SHOULDER (rates 1))))\n"
                       "(Action (name e) (Acting (state (name P))))\n");
  dir.Write("a.trj", TinyTrajectory("A", 2, false));
  dir.Write("b.jst", "B\n" + Zeros());
  // The directory has a dot of its own: cutting at the first dot would give "v2/kick.trj" as the
  // type, cutting at the last gives "trj".
  dir.Write("dir.v2/kick.trj", TinyTrajectory("Kick", 2, false));
  dir.Write("f.trj", TinyTrajectory("F", 2, false));
  // Files that would load if their names were taken otherwise.
  dir.Write("walk.TRJ", TinyTrajectory("Upper", 2, false));
  // The carriage return is part of the file's name, so the file matches the list line that ends in
  // "\r\n" once the newline is taken off.
  dir.Write("x.trj\r", TinyTrajectory("Carriage", 2, false));
  dir.Write("noext", TinyTrajectory("Bare", 2, false));
  dir.Write("Actions/data/datafiles.list", "c.act\nd.st\ne.trans\nwalk.TRJ\nx.trj\r\nnoext\n");
  // The last line has no newline, and F is still expected among the loaded names.
  dir.Write("Actions/data/trajectory_datafiles.list", "a.trj\nb.jst\ndir.v2/kick.trj\nf.trj");
  InDirectory in(dir.Path());
  LogCapture log({2});
  StderrCapture err;
  ProbePlayer player;

  EXPECT_EQ((std::vector<std::string>{"c", "d", "e"}), Names(*player.stateBasedSystem));
  EXPECT_EQ((std::vector<std::string>{"A", "B", "F", "Kick"}), Names(*player.trajectorySystem));
  const std::string text = log.Text();
  EXPECT_NE(std::string::npos, text.find("file type 'TRJ' not supportedwalk.TRJ\n")) << text;
  EXPECT_NE(std::string::npos, text.find("file type 'trj\r' not supportedx.trj\r\n")) << text;
  // Without a dot the whole name is reported as the type, so "noext" appears twice in the message.
  EXPECT_NE(std::string::npos, text.find("file type 'noext' not supportednoext\n")) << text;
}

TEST(Player, ANameLoadedTwiceEndsTheConstruction) {
  TempDir dir;
  WritePlayerFiles(dir);
  // Replaces the list from WritePlayerFiles, so that the second line brings in a name that is
  // already loaded.
  dir.Write("Actions/data/trajectory_datafiles.list", "Actions/data/Walk.trj\nActions/data/Walk.trj\n");
  InDirectory in(dir.Path());
  StderrCapture err;
  EXPECT_THROW(ProbePlayer(), Exception);
}

namespace {

// A run directory whose trajectory list holds the first `count` of the player's names.
void WriteWithTrajectories(const TempDir& dir, std::size_t count) {
  WritePlayerFiles(dir);
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += "Actions/data/" + PlayerTrajectoryNames()[i] + ".trj\n";
  // Written after WritePlayerFiles, so that this shorter list is the one the player finds.
  dir.Write("Actions/data/trajectory_datafiles.list", list);
}

// Has a name but no rows; the row count goes to AddAction as a separate argument.
TrajectoryActionSystem::Trajectory Training() {
  TrajectoryActionSystem::Trajectory trajectory;
  trajectory.name = "TrainingWalk";
  return trajectory;
}

// Six numbers make a row, one for each streamed joint, so 500 rows are 3000 numbers.
std::string StreamNumbers(int rows, double value) {
  std::string text;
  for (int i = 0; i < rows * 6; ++i) text += std::to_string(value) + " ";
  return text;
}

}  // namespace

TEST(Player, AnAddedTrajectoryPlaysAsType18) {
  TempDir dir;
  WritePlayerFiles(dir);
  InDirectory in(dir.Path());
  ProbePlayer player;
  TrajectoryActionSystem::Trajectory trajectory = Training();
  player.AddAction(trajectory, 500);

  EXPECT_EQ(ActionTypeBase(18, 1, 1), player.ActionType("TrainingWalk"));
  TrajectoryActionSystem& system = *player.trajectorySystem;
  // Goes from the type through typeTable to the id and then takes a copy, so later updates don't
  // show in it.
  const TrajectoryActionSystem::Trajectory bound = system.GetTrajectory(system.typeTable.at(18));
  EXPECT_EQ("TrainingWalk", bound.name);
  EXPECT_EQ(500u, bound.rows.size());

  TrajectoryAction::gain = 10;
  player.actionManager.SetNextAction(ActionTypeBase(18, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
  // SetNextAction only asks for the action; after this Act it is the running one.
  player.actionManager.Act();
  EXPECT_EQ(ActionTypeBase(18, 1, 1), player.GetRunningAction());

  std::istringstream numbers(StreamNumbers(500, 12.5));
  EXPECT_TRUE(player.UpdateAction("TrainingWalk", numbers));
  // The last streamed joint of the last row takes the last of the 3000 numbers, so this shows that
  // the stream was read to its end.
  EXPECT_DOUBLE_EQ(12.5, system.GetTrajectory(system.typeTable.at(18)).rows[499][TrajectoryActionSystem::STREAM_JOINTS[5]]);
  // 10 rows give 60 numbers where 500 rows need 3000.
  std::istringstream tooFew(StreamNumbers(10, 1));
  EXPECT_FALSE(player.UpdateAction("TrainingWalk", tooFew));
  std::istringstream any(StreamNumbers(1, 1));
  EXPECT_FALSE(player.UpdateAction("NoSuchTrajectory", any));
}

TEST(Player, AddingWithoutEighteenTrajectoriesCannotReachType18) {
  TempDir dir;
  // Type 18 is the place after types 0 to 17. With 17 trajectories loaded the added one is only
  // the eighteenth, so the binding must be refused.
  WriteWithTrajectories(dir, 17);
  InDirectory in(dir.Path());
  StderrCapture err;
  ProbePlayer player;
  TrajectoryActionSystem::Trajectory trajectory = Training();
  try {
    player.AddAction(trajectory, 500);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ("Cannot bind TrainingWalk to action type 18", e.what());
  }
}

TEST(Player, ATrainerAddsAndUpdatesWhileTheActionThreadPlays) {
  TempDir dir;
  WritePlayerFiles(dir);
  InDirectory in(dir.Path());
  ProbePlayer player;
  TrajectoryAction::gain = 10;

  std::atomic<bool> stop{false};
  std::thread actionThread([&] {
    while (!stop) {
      player.actionManager.SetNextAction(ActionTypeBase(0, TrajectoryAction::TRAJ_SYSTEM_ID, 1));  // Walk
      player.actionManager.Act();
      player.GetRunningAction();
    }
  });
  TrajectoryActionSystem::Trajectory trajectory = Training();
  player.AddAction(trajectory, 500);
  // The checks are EXPECT and not ASSERT: an ASSERT would return before the join, and destroying a
  // thread that is still joinable ends the program.
  for (int i = 0; i < 20; ++i) {
    std::istringstream numbers(StreamNumbers(500, i));
    EXPECT_TRUE(player.UpdateAction("TrainingWalk", numbers));
    EXPECT_EQ(ActionTypeBase(18, 1, 1), player.ActionType("TrainingWalk"));
  }
  stop = true;
  // The thread uses player and stop by reference, so it must end before they are destroyed.
  actionThread.join();
}

TEST(Player, ThinkFollowsTheRunMode) {
  TempDir dir;
  WritePlayerFiles(dir);
  InDirectory in(dir.Path());
  ProbePlayer player;

  player.Think();
  EXPECT_EQ(1, player.plays) << "a new player plays";

  player.SetRuningMode(BaseAgent::RUN_IDLE);
  player.Think();
  EXPECT_EQ(1, player.plays);
  // Idle must leave nothing behind: no commands, no pending action and no further call of Play.
  EXPECT_EQ("", player.Commands());
  EXPECT_EQ(ActionTypeBase::None(), player.Pending());

  player.SetRuningMode(BaseAgent::RUN_WALK_TEST);
  player.Think();
  EXPECT_EQ(ActionTypeBase(0, TrajectoryAction::TRAJ_SYSTEM_ID, 1), player.Pending());

  player.SetRuningMode(BaseAgent::RUN_KICK_TEST);
  // The beam expected below belongs to this play mode, so it is set before Think.
  player.WM().playMode = BEFORE_KICK_OFF;
  player.Think();
  EXPECT_EQ("(beam -11.00 0.00 0.00)", player.Commands());

  player.SetRuningMode(BaseAgent::RUN_PLAY);
  player.Think();
  EXPECT_EQ(2, player.plays);
}
