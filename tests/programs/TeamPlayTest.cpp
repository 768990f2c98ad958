// Three vendrik-b players of one team on a server that relays their team messages as
// the real one does: one ball follower, undisturbed by an opponent's messages, and the
// whole team beamed home before kick-off and after a goal.
#include "support/ProcessRunner.h"
#include "support/TeamPrograms.h"
#include "support/TeamServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";

// Home positions of formation 2 in the team fixture, by uniform number.
const std::map<int, Vector2D> kHomes = {{1, {-8.5f, 0}}, {2, {-2, 1}}, {3, {-4, -1.5f}}};

std::string ReadFile(const std::string& name) {
  std::ifstream in(name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run directory for the team: its formations, sync mode, and for every trajectory name
// a short still trajectory, so that every pose is reached at once on the fake server.
void WriteRunDirectory(const TempDir& dir) {
  dir.Write("options.cfg", "sync-mode = 1\n");
  dir.Write("formations.conf", ReadFile(std::string(VENDRIK_FIXTURE_DIR) + "/team/formations.conf"));
  const std::string zeros = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  std::string list;
  for (const char* name : {"Walk", "TurnRight", "UTurnRight", "SideRight", "KickLeft", "KickRight", "KickSideLeft",
                           "KickSideRight", "StandBack", "StandFront", "Zero", "Idle", "Bias", "Straight", "Cross",
                           "FallRight", "FallLeft", "KickStart"}) {
    const std::string file = std::string("Actions/data/") + name + ".trj";
    dir.Write(file, std::string(name) + " 3 0\n" + zeros + zeros + zeros + zeros);
    list += file + "\n";
  }
  dir.Write("Actions/data/trajectory_datafiles.list", list);
  dir.Write("Actions/data/datafiles.list", "");
}

std::vector<TeamServer::Beamed> BeamsOf(const TeamServer& server, int unum) {
  std::vector<TeamServer::Beamed> beams;
  for (const TeamServer::Beamed& b : server.Beams()) {
    if (b.unum == unum) beams.push_back(b);
  }
  return beams;
}

}  // namespace

TEST(TeamPlay, ThreePlayersElectOneFollowerAndBeamHomeTogether) {
  TempDir dir;
  WriteRunDirectory(dir);
  TeamServer::Options options;
  options.playMode = "PlayOn";
  options.minCycleS = TeamServer::CYCLE_S;
  TeamServer server(options);
  for (const auto& [unum, home] : kHomes) server.SetStartPose(kTeam, unum, home.x, home.y, 0);
  // An opponent beside the ball that claims a far lower cost than any of ours.
  server.AddSpeaker("Rival", Vector3D(0.3f, 0, 0.54f), "`11");

  TeamPrograms players(server, dir, kTeam);
  const auto saysOf = [&server](int unum) {
    int count = 0;
    for (const TeamServer::Said& s : server.Says()) count += s.unum == unum;
    return count;
  };
  // Started one after another: the goalie, then the field player nearest the ball, which
  // takes over once nothing better is heard, then the farther one, which hears it.
  players.Start(VENDRIK_B_BINARY);
  ASSERT_TRUE(server.WaitForMembers(1));
  players.Start(VENDRIK_B_BINARY);
  ASSERT_TRUE(server.WaitForMembers(2));
  const int secondJoined = server.Members()[1].initCycle;
  ASSERT_TRUE(server.WaitCycles(500, [&] { return saysOf(2) > 0; }));
  const int takeOver = server.Says().front().cycle;
  // Five cycles of two election steps, then the take-over at the first step of the sixth.
  EXPECT_GE(takeOver, secondJoined + 6);
  players.Start(VENDRIK_B_BINARY);
  ASSERT_TRUE(server.WaitForMembers(3));
  const int thirdJoined = server.Members()[2].initCycle;
  ASSERT_TRUE(server.WaitForCycle(thirdJoined + 110));

  // From the take-over on, the follower speaks once a cycle and nobody else ever does.
  // Its message rides with the answer to the perception it decided on or, when the
  // action thread answered first, with the next one.
  const int first = thirdJoined + 10, last = thirdJoined + 100;
  int followerSays = 0;
  for (const TeamServer::Said& s : server.Says()) {
    EXPECT_EQ(kTeam, s.team);
    EXPECT_EQ("`1", s.text.substr(0, 2));
    EXPECT_EQ(2, s.unum) << "cycle " << s.cycle;
    followerSays += s.unum == 2 && s.cycle >= first && s.cycle <= last;
  }
  // A deciding thread may miss a perception on a loaded machine.
  EXPECT_GE(followerSays, (last - first + 1) * 9 / 10);
  EXPECT_LE(followerSays, last - first + 2);
  EXPECT_EQ(0, saysOf(1));
  EXPECT_EQ(0, saysOf(3));
  EXPECT_TRUE(server.Beams().empty());

  // Entering BeforeKickOff, then a goal: every player beams to its home once each time.
  for (const char* mode : {"BeforeKickOff", "Goal_Left"}) {
    SCOPED_TRACE(mode);
    const std::size_t before = server.Beams().size();
    server.SetPlayMode(mode);
    ASSERT_TRUE(server.WaitCycles(500, [&] { return server.Beams().size() >= before + 3; }));
    ASSERT_TRUE(server.WaitForCycle(server.Cycle() + 50));
    EXPECT_EQ(before + 3, server.Beams().size());
    server.SetPlayMode("PlayOn");
    ASSERT_TRUE(server.WaitForCycle(server.Cycle() + 20));
  }
  for (const auto& [unum, home] : kHomes) {
    SCOPED_TRACE(unum);
    const std::vector<TeamServer::Beamed> beams = BeamsOf(server, unum);
    ASSERT_EQ(2u, beams.size());
    for (const TeamServer::Beamed& b : beams) {
      EXPECT_FLOAT_EQ(home.x, b.x);
      EXPECT_FLOAT_EQ(home.y, b.y);
      EXPECT_FLOAT_EQ(0, b.rotationDeg);
    }
  }

  for (const ProcessResult& result : players.Finish()) EXPECT_EQ(0, result.exitStatus) << result.err;
}
