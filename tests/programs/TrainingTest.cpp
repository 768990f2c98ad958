#include "support/FakeOptimiser.h"
#include "support/FakeServer.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/TrialServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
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

// The shipped run directory, in sync mode for the trial server.
void CopyRunDirectory(const TempDir& dir) {
  std::filesystem::copy(std::string(VENDRIK_SOURCE_DIR) + "/run", dir.Path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  dir.Write("options.cfg", "sync-mode = 1\n");
}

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

TEST(TrainingModes, PatternGeneratorTrainsTrialAfterTrialUntilTheServerGoesAway) {
  TempDir dir;
  CopyRunDirectory(dir);
  std::future<ProcessResult> run;
  {
    TrialServer server({true, 20});
    run = TrainAgainst(server.Server(), dir, "cpg");
    // Each trial ends with a new connection: three mean two trials scored.
    ASSERT_TRUE(server.Server().WaitForConnection(3, 120));
  }
  // With the server gone the next reconnection fails and ends the start.
  const ProcessResult r = run.get();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ(0u, r.err.rfind("Oh, No! -> ", 0)) << r.err;
}

TEST(TrainingModes, ExternalOptimiserTrainsWithTheOptimiserOnPort2300) {
  std::optional<FakeOptimiser> optimiser;
  try {
    optimiser.emplace(2300);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "port 2300 is taken: " << e.what();
  }
  TempDir dir;
  CopyRunDirectory(dir);
  TrialServer server({true, 400, TrialServer::Walking::AFTER_TRIAL_BEAM});
  std::future<ProcessResult> run = TrainAgainst(server.Server(), dir, "matlab");
  ASSERT_TRUE(optimiser->WaitForConnection(1, 120));
  ASSERT_TRUE(optimiser->SendTrajectory(FakeOptimiser::NumberedTrajectory()));
  const std::optional<std::string> fitness = optimiser->NextFitness(120);
  ASSERT_TRUE(fitness.has_value());
  EXPECT_TRUE(std::isfinite(std::strtod(fitness->c_str(), nullptr))) << *fitness;
  // The optimiser going away ends training with the stream's error.
  optimiser->Close();
  const ProcessResult r = run.get();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ(0u, r.err.rfind("Oh, No! -> ", 0)) << r.err;
}
