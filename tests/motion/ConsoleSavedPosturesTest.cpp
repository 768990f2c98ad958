/*
 * Checks that postures saved by console commands can be read back as a motion file with the same
 * joint angles. The console loop runs on its own thread with a scripted terminal and an agent
 * whose body the test poses. The test saves two postures, ends the loop, and then loads the
 * written file into a new action system to compare it with copies of the posed bodies.
 */
#include "motion/StateBasedActionSystem.h"

#include "runtime/body/AgentBody.h"
#include "runtime/console/ConsoleLoop.h"
#include "runtime/world/WorldModel.h"
#include "support/ProcessRunner.h"
#include "support/ScriptedTerminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

constexpr auto GENEROUS = std::chrono::seconds(30);

// An agent standing still in whatever posture the test puts its body in.
class PosingAgent : public ConsoleAgent {
 public:
  bool IsRunning() const override { return running; }
  void Stop() override { running = false; }
  void SetJointVelocity(NaoBot::Joint, float, float) override {}
  void SendRaw(const std::string&) override {}
  void SaveBodyState(std::ostream& out, const std::string& name) const override {
    body.SaveAgentState(out, name);
  }
  // Each joint gets its own angle, so swapped joints would show: with -60.25 and 5.5, joint 2
  // stands at -49.25 degrees.
  void Pose(float baseDeg, float stepDeg) {
    for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
      body.joints[j].SetJointAxis(Body::FIRST_AXIS, baseDeg + stepDeg * static_cast<float>(j), 0);
    }
  }

  std::atomic<bool> running{true};
  AgentBody body;
};

// Stops the agent when the test leaves the scope, also by a failed assertion, so the
// console thread ends before its future is destroyed, which waits for it.
struct StopOnExit {
  std::atomic<bool>& running;
  ~StopOnExit() { running = false; }
};

}  // namespace

TEST(ConsoleSavedPostures, PosturesSavedAtTheConsoleLoadAsAMotionFileWithTheirAngles) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() + "/data");
  ScriptedTerminal terminal;
  PosingAgent agent;
  auto console =
      std::async(std::launch::async, [&] { RunConsole(terminal, agent, dir.Path() + "/data/"); });
  // Declared after the future, so it is destroyed first and clears the flag before the future's
  // destructor waits.
  const StopOnExit stop{agent.running};

  agent.Pose(-60.25f, 5.5f);
  const AgentBody stand = agent.body;
  terminal.Type("wstand\n");
  // Without this wait the second pose could replace the first before the console has handled the
  // command.
  ASSERT_TRUE(terminal.WaitForScreen("Saving agent state: stand\n", GENEROUS));
  agent.Pose(33.125f, -2.75f);
  const AgentBody crouch = agent.body;
  terminal.Type("wcrouch\nq");
  // The loop must have ended before the file is read and compared.
  ASSERT_EQ(std::future_status::ready, console.wait_for(GENEROUS));
  ASSERT_EQ(std::string::npos, terminal.Screen().find("ERROR"));

  WorldModel world{nullptr};
  StateBasedActionSystem system{world};
  system.LoadFile((dir.Path() + "/data/states.st").c_str());
  // Both saves must end up in one file, in the order they were typed, since the index into saved
  // below is the posture number.
  ASSERT_EQ((std::vector<std::string>{"stand", "crouch"}), system.bodyStates.stateNames);
  const AgentBody* saved[] = {&stand, &crouch};
  for (int posture = 0; posture < 2; ++posture) {
    SCOPED_TRACE(system.bodyStates.stateNames[posture]);
    for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
      SCOPED_TRACE(NaoBot::JointName[j]);
      // The comparison is exact, so a digit lost in writing or reading the text would fail it.
      EXPECT_EQ(saved[posture]->joints[j].Axis(Body::FIRST_AXIS),
                system.bodyStates.bodies[posture].joints[j].Axis(Body::FIRST_AXIS));
    }
  }
}
