#include "support/FakeServer.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

// Runs vendrik-b against the fake server on its own thread, so that the test can play
// the server meanwhile.
std::future<ProcessResult> TrainAgainst(const FakeServer& server, const TempDir& dir, const std::string& mode) {
  const std::vector<std::string> args = {"--host", FakeServer::Host(), "--port", std::to_string(server.Port()),
                                         "--train", mode};
  return std::async(std::launch::async,
                    [args, workDir = dir.Path()] { return RunProcess(VENDRIK_B_BINARY, args, workDir); });
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST(TrainingModes, ReinforcementLearningSizesItsTableAndEnds) {
  FakeServer server;
  TempDir dir;
  WritePlayerFiles(dir);
  dir.Write("test.txt", "0 -10 10 5 1 0 90 10 2 -45 45 15 3 0 0 1\n");
  const ProcessResult r = TrainAgainst(server, dir, "rl").get();
  EXPECT_EQ(0, r.exitStatus) << r.err;
  EXPECT_EQ("", r.err);
  // It connects, as every start does, and then never drives the robot.
  ASSERT_TRUE(server.WaitForConnection(1));
  EXPECT_TRUE(server.Frames(0).empty());
}

TEST(TrainingModes, ReinforcementLearningWithoutItsStateSpaceEndsTheStartNamingTheFile) {
  FakeServer server;
  TempDir dir;
  WritePlayerFiles(dir);
  const ProcessResult r = TrainAgainst(server, dir, "rl").get();
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ("Oh, No! -> Cannot open state space file \"test.txt\", id 0", FirstLine(r.err));
}
