#include "motion/StateBasedActionSystem.h"
#include "runtime/world/WorldModel.h"
#include "support/FakeServer.h"
#include "support/ProcessRunner.h"
#include "support/PtyProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double GENEROUS_S = 30;

// A perception that moves the clock on and touches no joint.
std::string Perception(int cycle) {
  const std::string time = std::to_string(10 + cycle * 0.02);
  return "(time (now " + time + "))(GS (t " + time + ") (pm BeforeKickOff))";
}

// What a vt100 sends for the arrows once curses has switched its keypad mode on.
const char* const LEFT_ARROW = "\033OD";
const char* const UP_ARROW = "\033OA";

}  // namespace

TEST(Console, DrivesAJointSendsALineSavesAPostureAndQuitsTheProgramCleanly) {
  FakeServer server;
  TempDir dir;
  dir.Write("data/.keep", "");
  PtyProcess program(VENDRIK_B_BINARY,
                     {"--console", "--host", FakeServer::Host(), "--port",
                      std::to_string(server.Port())},
                     dir.Path());

  ASSERT_TRUE(server.WaitForConnection(1, GENEROUS_S)) << program.Output();
  ASSERT_EQ(std::optional<std::string>("(scene rsg/agent/nao/nao.rsg)"),
            server.NextFrame(GENEROUS_S));
  ASSERT_TRUE(server.Send(Perception(1)));
  ASSERT_TRUE(server.NextFrameContaining("(init ", GENEROUS_S));
  ASSERT_TRUE(program.WaitForOutput(
      "User command input activated, to see available commands enter 'help' or 'h'", GENEROUS_S))
      << program.Output();

  // The arrow queues the command; the next perception's action cycle sends it.
  ASSERT_TRUE(program.Type(LEFT_ARROW));
  ASSERT_TRUE(program.WaitForOutput("(lae1 0.100000 0.000000)", GENEROUS_S)) << program.Output();
  ASSERT_TRUE(server.Send(Perception(2)));
  EXPECT_TRUE(server.NextFrameContaining("(lae1 0.1)", GENEROUS_S));
  // The second rate is shown but never sent: the joint is a hinge.
  ASSERT_TRUE(program.Type(UP_ARROW));
  ASSERT_TRUE(program.WaitForOutput("(lae1 0.100000 0.100000)", GENEROUS_S)) << program.Output();
  ASSERT_TRUE(server.Send(Perception(3)));
  const std::optional<std::string> frame = server.NextFrameContaining("(lae1 ", GENEROUS_S);
  ASSERT_TRUE(frame);
  EXPECT_NE(std::string::npos, frame->find("(lae1 0.1)")) << *frame;

  // A raw line goes out as a message of its own, at once.
  ASSERT_TRUE(program.Type("o(say hello)\n"));
  EXPECT_TRUE(server.NextFrameContaining("(say hello)", GENEROUS_S));

  ASSERT_TRUE(program.Type("wsmoke\n"));
  ASSERT_TRUE(program.WaitForOutput("Saving agent state: smoke", GENEROUS_S)) << program.Output();

  // The agent stops at q, without waiting for the server.
  ASSERT_TRUE(program.Type("q"));
  ASSERT_TRUE(program.WaitForOutput("Exiting...", GENEROUS_S)) << program.Output();
  EXPECT_EQ(std::optional<int>(0), program.WaitForExit(GENEROUS_S)) << program.Output();

  WorldModel world{nullptr};
  StateBasedActionSystem motion{world};
  motion.LoadFile((dir.Path() + "/data/states.st").c_str());
  EXPECT_EQ(std::vector<std::string>{"smoke"}, motion.bodyStates.stateNames);
}

// A sync-mode server frozen by another player sends nothing more: q must end the
// program all the same, and soon.
TEST(Console, QuitEndsTheProgramAgainstASilentServer) {
  FakeServer server;
  TempDir dir;
  dir.Write("options.cfg", "sync-mode = 1\n");
  PtyProcess program(VENDRIK_B_BINARY,
                     {"--console", "--host", FakeServer::Host(), "--port", std::to_string(server.Port())},
                     dir.Path());
  ASSERT_TRUE(server.WaitForConnection(1, GENEROUS_S)) << program.Output();
  FakeServer::Script script;
  for (int cycle = 1; cycle <= 10; ++cycle) script.perceptions.push_back(Perception(cycle));
  script.pileUpAtStart = 2;          // the first is answered by the init, without "(syn)"
  ASSERT_TRUE(server.Play(script));  // then one per "(syn)", then silence
  ASSERT_TRUE(server.WaitForScriptEnd(GENEROUS_S));
  ASSERT_TRUE(program.WaitForOutput("User command input activated", GENEROUS_S)) << program.Output();
  for (int answers = 0; answers < 9; ++answers) ASSERT_TRUE(server.NextFrameContaining("(syn)", GENEROUS_S));

  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(program.Type("q"));
  EXPECT_EQ(std::optional<int>(0), program.WaitForExit(2.0)) << program.Output();
  RecordProperty("quit_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count()));
}
