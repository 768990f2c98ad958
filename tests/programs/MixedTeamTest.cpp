// A team of a vendrik-c and a vendrik-b player on a server that relays their team
// messages as the real one does: each hears the other's cost and they settle one ball
// follower, whoever is nearer the ball, though build B's cost is said with its +2 and
// build C's without.
#ifdef VENDRIK_C_BINARY

#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/TeamServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr int kC = 1, kB = 2;  // uniform numbers, by the order they join

// Every player of the default field role (no goalie), build C's player at home (-2, 0),
// build B's at (-4, 2), in the three formations play chooses from.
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

std::future<ProcessResult> StartPlayer(const char* binary, const TeamServer& server, const TempDir& dir) {
  const std::vector<std::string> args = {"--host", "127.0.0.1", "--port", std::to_string(server.Port()),
                                         "--teamname", kTeam};
  return std::async(std::launch::async, [binary, args, workDir = dir.Path()] {
    return RunProcess(binary, args, workDir, 600);
  });
}

// Waits cycle by cycle until `done` holds; false after `cycles` cycles.
template <class Done>
bool WaitCycles(TeamServer& server, int cycles, Done done) {
  const int end = server.Cycle() + cycles;
  for (int c = server.Cycle(); c <= end; ++c) {
    if (done()) return true;
    if (!server.WaitForCycle(c + 1)) return false;
  }
  return done();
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

// Waits until `speaker` has said something after cycle `after` and `other` has then
// been silent for 30 cycles: the role has settled.
bool WaitSettled(TeamServer& server, int speaker, int other, int after) {
  return WaitCycles(server, 1000, [&] {
    return LastSaid(server, speaker) > after && LastSaid(server, other) < server.Cycle() - 30;
  });
}

// Camera to ball centre, times 100: the plain cost.
float PlainCost(float x, float y, const Vector3D& ball) {
  return 100 * std::sqrt((ball.x - x) * (ball.x - x) + (ball.y - y) * (ball.y - y) + 0.5f * 0.5f);
}

}  // namespace

TEST(MixedTeam, BuildBAndBuildCPlayersHearEachOtherAndSettleOneFollower) {
  TempDir dir;
  WritePlayerFiles(dir);
  dir.Write("formations.conf", Formations());
  dir.Write("options.cfg", "sync-mode = 1\n");
  TeamServer::Options options;
  options.minCycleS = TeamServer::CYCLE_S;
  TeamServer server(options);
  // Somewhere else than home, so that only the beams bring them there.
  server.SetStartPose(kTeam, kC, -6, -3, 0);
  server.SetStartPose(kTeam, kB, -7, -4, 0);

  // Before kick-off each beams to its home once.
  std::vector<std::future<ProcessResult>> players;
  players.push_back(StartPlayer(VENDRIK_C_BINARY, server, dir));
  ASSERT_TRUE(server.WaitForMembers(1));
  players.push_back(StartPlayer(VENDRIK_B_BINARY, server, dir));
  ASSERT_TRUE(server.WaitForMembers(2));
  ASSERT_TRUE(WaitCycles(server, 500, [&] { return server.Beams().size() >= 2; }));
  for (const TeamServer::Beamed& b : server.Beams()) {
    SCOPED_TRACE(b.unum);
    EXPECT_FLOAT_EQ(b.unum == kC ? -2 : -4, b.x);
    EXPECT_FLOAT_EQ(b.unum == kC ? 0 : 2, b.y);
    EXPECT_FLOAT_EQ(0, b.rotationDeg);
  }

  // The ball just behind build C's player: both take over after their fifth election
  // cycle; build B's player hears the lower cost and resigns, or never takes over. Had
  // build C's player added build B's +2 (287), build B's (218) would not have yielded.
  const Vector3D ball1(-2.5f, 0.5f, 0.04f);
  server.SetBall(ball1);
  server.SetPlayMode("PlayOn");
  ASSERT_TRUE(WaitSettled(server, kC, kB, 0));
  const int first1 = server.Cycle();
  ASSERT_TRUE(server.WaitForCycle(first1 + 60));
  const Speech c1 = SpeechOf(server, kC, first1, first1 + 60);
  // Its message rides with the answer to the perception it decided on or the next one;
  // a deciding thread may also miss a perception on a loaded machine.
  EXPECT_GE(c1.cycles.size(), 30u);
  EXPECT_TRUE(SpeechOf(server, kB, first1, first1 + 60).cycles.empty());
  EXPECT_NEAR(PlainCost(-2, 0, ball1), c1.lastCost, 2);

  // The ball moved just ahead of build B's player: hearing a higher cost it takes over,
  // and build C's player, hearing the lower one, resigns.
  const Vector3D ball2(-3.5f, 2, 0.04f);
  server.SetBall(ball2);
  ASSERT_TRUE(WaitSettled(server, kB, kC, server.Cycle()));
  const int first2 = server.Cycle();
  ASSERT_TRUE(server.WaitForCycle(first2 + 60));
  const Speech b2 = SpeechOf(server, kB, first2, first2 + 60);
  EXPECT_GE(b2.cycles.size(), 30u);
  EXPECT_TRUE(SpeechOf(server, kC, first2, first2 + 60).cycles.empty());
  EXPECT_NEAR(PlainCost(-4, 2, ball2), b2.lastCost, 2);  // behind the ball: no +2

  server.CloseAll();
  for (auto& player : players) {
    const ProcessResult result = player.get();
    EXPECT_EQ(0, result.exitStatus) << result.err;
  }
}

#endif  // VENDRIK_C_BINARY
