// Teams of players of two builds on a server that relays their team messages as the
// real one does: each hears the other's cost and they settle one ball follower, whoever
// is nearer the ball, though build B's cost is said with its +2 and builds A's and C's
// without, and build A keeps no count.
#if defined(VENDRIK_A_BINARY) || defined(VENDRIK_C_BINARY)

#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/TeamPrograms.h"
#include "support/TeamServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
// Uniform numbers, by the order they join: the build A or C player first, then build B's.
constexpr int kA = 1, kC = 1, kB = 2;

// Every player of the default field role (no goalie), the first to join at home (-2, 0),
// the second at (-4, 2), in the three formations play chooses from.
std::string Formations() {
  std::string text;
  for (const char* number : {"2", "3", "4"}) {
    text += std::string(number) +
            "\n"
            "-2 -4 -5 -2 -2 0\n"
            "0 2 -2 1 -1 0\n"
            "3 3 3 3 3 3\n"
            "0 0 0 0 0 0 0 0 0\n"
            "0 0 0 0 0 0 0 0 0\n"
            "0 0 0 0 0 0 0 0 0\n"
            "-9 -9 -9 -9 -9 -9 -9 -9 -9\n"
            "0 0 0 0 0 0 0 0 0\n";
  }
  return text;
}

// The cycles in [first, last] in which player `unum` spoke (a deciding thread that ran
// twice before one answer says twice in it), and the cost it said last.
struct Speech {
  std::set<int> cycles;
  float lastCost = -1;
};

Speech SpeechOf(const TeamServer& server, int unum, int first, int last) {
  Speech speech;
  for (const TeamServer::Said& s : server.Says()) {
    if (s.unum != unum || s.cycle < first || s.cycle > last) continue;
    speech.cycles.insert(s.cycle);
    speech.lastCost = std::strtof(s.text.c_str() + 2, nullptr);
  }
  return speech;
}

int LastSaid(const TeamServer& server, int unum) {
  int last = -1;
  for (const TeamServer::Said& s : server.Says()) {
    if (s.unum == unum) last = s.cycle;
  }
  return last;
}

// Waits until `speaker` has said something after cycle `after` and `other` has been
// silent for the last 30 cycles, at least 30 of them after `after`: the role has settled.
bool WaitSettled(TeamServer& server, int speaker, int other, int after) {
  return server.WaitCycles(1000, [&] {
    const int cycle = server.Cycle();
    return cycle > after + 30 && LastSaid(server, speaker) > after && LastSaid(server, other) < cycle - 30;
  });
}

// The run directory both players start from, and the server with them at their homes,
// which they beam to before kick-off; `first` joins first.
struct MixedTeam {
  TempDir dir;
  TeamServer server;
  TeamPrograms players;
  bool closed = false;

  MixedTeam(const char* first, const char* second) : server(Options()), players(server, dir, kTeam) {
    WritePlayerFiles(dir);
    dir.Write("formations.conf", Formations());
    dir.Write("options.cfg", "sync-mode = 1\n");
    // Somewhere else than home, so that only the beams bring them there.
    server.SetStartPose(kTeam, 1, -6, -3, 0);
    server.SetStartPose(kTeam, 2, -7, -4, 0);
    players.Start(first);
    if (!server.WaitForMembers(1)) return;
    players.Start(second);
  }

  static TeamServer::Options Options() {
    TeamServer::Options options;
    options.minCycleS = TeamServer::CYCLE_S;
    // Each sees the ball wherever its head has turned: no cost is said from an old
    // sighting of the ball where it lay before.
    options.viewHalfAngleDeg = 180;
    return options;
  }

  // Ends the game and checks how each player ended.
  void Close() {
    closed = true;
    for (const ProcessResult& result : players.Finish()) EXPECT_EQ(0, result.exitStatus) << result.err;
  }
  ~MixedTeam() {
    if (!closed) Close();
  }
};

// Camera to ball centre, times 100: the plain cost.
float PlainCost(const Vector2D& from, const Vector3D& ball) {
  const float dx = ball.x - from.x, dy = ball.y - from.y;
  return 100 * std::sqrt(dx * dx + dy * dy + 0.5f * 0.5f);
}

// One ball position and who must settle as the ball follower there.
struct Row {
  const char* name;
  Vector3D ball;
  int follower, other;
  Vector2D followerHome;
};

// Puts the ball at the row's place, in play, and waits until the follower speaks and the
// other has fallen silent; then, over 60 cycles, the follower says its plain cost in at
// least every other cycle and the other says nothing.
void ExpectSettled(TeamServer& server, const Row& row) {
  SCOPED_TRACE(row.name);
  server.SetBall(row.ball);
  server.SetPlayMode("PlayOn");
  ASSERT_TRUE(WaitSettled(server, row.follower, row.other, server.Cycle()));
  const int first = server.Cycle();
  ASSERT_TRUE(server.WaitForCycle(first + 60));
  const Speech speech = SpeechOf(server, row.follower, first, first + 60);
  // Its message rides with the answer to the perception it decided on or the next one;
  // a deciding thread may also miss a perception on a loaded machine.
  EXPECT_GE(speech.cycles.size(), 30u);
  EXPECT_TRUE(SpeechOf(server, row.other, first, first + 60).cycles.empty());
  EXPECT_NEAR(PlainCost(row.followerHome, row.ball), speech.lastCost, 2);
}

// Before kick-off each player beams to its home once: the first to (-2, 0), the
// second to (-4, 2), facing the opponent goal.
void ExpectBeamedHome(TeamServer& server) {
  ASSERT_TRUE(server.WaitForMembers(2));
  ASSERT_TRUE(server.WaitCycles(500, [&] { return server.Beams().size() >= 2; }));
  for (const TeamServer::Beamed& b : server.Beams()) {
    SCOPED_TRACE(b.unum);
    EXPECT_FLOAT_EQ(b.unum == 1 ? -2 : -4, b.x);
    EXPECT_FLOAT_EQ(b.unum == 1 ? 0 : 2, b.y);
    EXPECT_FLOAT_EQ(0, b.rotationDeg);
  }
}

}  // namespace

#ifdef VENDRIK_C_BINARY

TEST(MixedTeam, BuildBAndBuildCPlayersHearEachOtherAndSettleOneFollower) {
  MixedTeam team(VENDRIK_C_BINARY, VENDRIK_B_BINARY);
  ASSERT_NO_FATAL_FAILURE(ExpectBeamedHome(team.server));
  const Row rows[] = {
      // Both take over after their fifth election cycle; build B's player hears the
      // lower cost and resigns, or never takes over. Had build C's player added build
      // B's +2 (287), build B's (218) would not have yielded.
      {"the ball just behind build C's player", {-2.5f, 0.5f, 0.04f}, kC, kB, {-2, 0}},
      // Hearing a higher cost build B's player takes over, and build C's, hearing the
      // lower one, resigns. Build B's is behind the ball: no +2.
      {"the ball just ahead of build B's player", {-3.5f, 2, 0.04f}, kB, kC, {-4, 2}},
  };
  for (const Row& row : rows) {
    ASSERT_NO_FATAL_FAILURE(ExpectSettled(team.server, row));
  }
  team.Close();
}

#endif  // VENDRIK_C_BINARY

#ifdef VENDRIK_A_BINARY

TEST(MixedTeam, BuildAAndBuildBPlayersHearEachOtherAndSettleOneFollower) {
  MixedTeam team(VENDRIK_A_BINARY, VENDRIK_B_BINARY);
  ASSERT_NO_FATAL_FAILURE(ExpectBeamedHome(team.server));
  // Build A's player speaks from its first election on while it hears no lower cost;
  // build B's takes over only after five cycles without one and resigns after five
  // with one. So in each row the one farther from the ball stays silent only because
  // it hears the other's cost. Build B's player plays with its head tilted down some 40
  // degrees and turned some 60 degrees right toward the ball, and must still know that
  // it stands behind the ball: with its +2 (302) build A's player (206) would not yield.
  const Row rows[] = {
      {"the ball nearer build A's player: build B's stays back",
       {-1.5f, 0.3f, 0.04f}, kA, kB, {-2, 0}},
      {"the ball near build B's player: it takes over and build A's yields",
       {-3.6f, 1.2f, 0.04f}, kB, kA, {-4, 2}},
      {"the ball nearer build A's player again: it follows at once and build B's resigns",
       {-1.2f, -0.6f, 0.04f}, kA, kB, {-2, 0}},
  };
  for (const Row& row : rows) {
    ASSERT_NO_FATAL_FAILURE(ExpectSettled(team.server, row));
  }
  team.Close();
}

#endif  // VENDRIK_A_BINARY

#endif
