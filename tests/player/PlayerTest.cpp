#include "player/Player.h"
#include "support/LogCapture.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The player reads its files from the working directory; each test gets its own.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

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
};

struct Expected {
  const char* name;
  int type;
  int system;
};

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
  EXPECT_FLOAT_EQ(-5, player.formations.getFormationTypeInfo(FormationT{0}).getPosHome(1).x);
  EXPECT_EQ("Probe", player.WM().teamName);
  EXPECT_FALSE(player.SyncMode());
}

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
  for (int i = 0; i < 20; ++i) expectedLog += "Invalid act type requested!\n";
  EXPECT_EQ(expectedLog, log.Text());

  // A Walk request finds nothing to play: at most the head is held, nothing runs.
  player.actionManager.SetNextAction(ActionTypeBase(0, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
  const std::string commands = player.actionManager.Act();
  EXPECT_TRUE(commands.empty() || commands == "(he2 0)") << commands;
  EXPECT_FALSE(player.actionManager.IsActing());
}
