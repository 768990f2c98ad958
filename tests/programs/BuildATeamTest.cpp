// vendrik-a in a game: it beams home before kick-off, announces its plain ball distance
// while nobody better is heard, and yields, in the same cycle, to a team-mate's lower
// cost, whichever build said it.
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/TeamPrograms.h"
#include "support/TeamServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef VENDRIK_A_BINARY

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";

std::vector<TeamServer::Said> SaysOf(const TeamServer& server, int unum) {
  std::vector<TeamServer::Said> says;
  for (const TeamServer::Said& s : server.Says()) {
    if (s.unum == unum && s.team == kTeam) says.push_back(s);
  }
  return says;
}

}  // namespace

TEST(BuildAInAGame, BeamsHomeAnnouncesItsDistanceAndYieldsToALowerCost) {
  TempDir dir;
  WritePlayerFiles(dir);
  dir.Write("options.cfg", "sync-mode = 1\n");
  TeamServer::Options options;
  options.minCycleS = TeamServer::CYCLE_S;
  options.viewHalfAngleDeg = 180;
  options.ball = Vector3D(-5, -2, 0.04f);
  TeamServer server(options);
  // Uniform number 1 has home (-8, 0); it starts 3 m from the ball.
  server.SetStartPose(kTeam, 1, -8, -2, 0);
  TeamPrograms team(server, dir, kTeam);
  team.Start(VENDRIK_A_BINARY);
  ASSERT_TRUE(server.WaitForMembers(1));

  // Before kick-off: one beam home.
  ASSERT_TRUE(server.WaitCycles(500, [&] { return !server.Beams().empty(); }));
  ASSERT_TRUE(server.WaitForCycle(server.Cycle() + 20));
  ASSERT_EQ(1u, server.Beams().size());
  EXPECT_FLOAT_EQ(-8, server.Beams()[0].x);
  EXPECT_FLOAT_EQ(0, server.Beams()[0].y);
  EXPECT_TRUE(SaysOf(server, 1).empty());

  // In play, alone: it says its plain distance from the ball every cycle from the first.
  server.SetPlayMode("PlayOn");
  ASSERT_TRUE(server.WaitCycles(500, [&] { return SaysOf(server, 1).size() >= 20; }));
  for (const TeamServer::Said& s : SaysOf(server, 1)) {
    ASSERT_EQ("`1", s.text.substr(0, 2));
    // The camera 0.5 m over home (-8, 0), the ball at (-5, -2): 3.64 m, or less once
    // it walks toward it.
    const long cost = std::strtol(s.text.c_str() + 2, nullptr, 10);
    EXPECT_GT(cost, 50);
    EXPECT_LE(cost, 366);
  }

  // A team-mate that announces 0.1 m silences it as soon as it is heard, every cycle.
  server.AddSpeaker(kTeam, Vector3D(-5, -2.2f, 0.54f), "`110");
  const int added = server.Cycle();
  ASSERT_TRUE(server.WaitForCycle(added + 60));
  for (const TeamServer::Said& s : SaysOf(server, 1)) EXPECT_LE(s.cycle, added + 4) << s.text;

  for (const ProcessResult& result : team.Finish()) EXPECT_EQ(0, result.exitStatus) << result.err;
}

#endif
