// A server that goes away while the player is inside a blocking skill ends the program,
// as after any play.

#include "support/FakeServer.h"
#include "support/JointPlant.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace {

const std::string kRunDirectory = std::string(VENDRIK_SOURCE_DIR) + "/run";

}  // namespace

TEST(BlockingSkill, AServerThatClosesWhileTheRobotTriesToGetUpEndsTheProgramWithStatusZero) {
  TempDir dir;
  std::filesystem::copy(kRunDirectory, dir.Path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  JointPlant plant;  // outlives the server, whose thread plays it
  plant.SetAcc(9.5, 0, 0);          // lying on its side: the cross pose comes first
  plant.SetLimits(2, -10, 10);      // and the right shoulder cannot reach it: 3 s of waiting
  FakeServer server;
  const std::vector<std::string> args = {"--host", FakeServer::Host(), "--port", std::to_string(server.Port())};
  std::future<ProcessResult> run = std::async(std::launch::async, [&args, &dir] {
    return RunProcess(VENDRIK_B_BINARY, args, dir.Path(), 60);
  });
  ASSERT_TRUE(server.WaitForConnection());
  ASSERT_TRUE(server.Play(plant.Script(true)));
  // The cross pose is asked for: the shoulder is driven against its limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (plant.Snapshot().velocity[2] == 0 && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(server.NextFrame(30).has_value());
  }
  ASSERT_NE(0, plant.Snapshot().velocity[2]) << "the get-up never began";
  const std::uint64_t closedAt = plant.Cycles();
  ASSERT_TRUE(server.Close());
  const auto closed = std::chrono::steady_clock::now();
  const ProcessResult result = run.get();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(0, result.exitStatus) << result.err;
  // Well before the pose would have been given up.
  EXPECT_LT(closedAt, 150u);
  EXPECT_LT(seconds, 10) << "ended " << seconds << " s after the close";
  RecordProperty("secondsAfterClose", std::to_string(seconds));
}
