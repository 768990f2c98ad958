#include "motion/TrajectoryActionSystem.h"
#include "runtime/agent/BaseAgent.h"

#include "support/FakeServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Requests travel from the deciding thread through the agent's action lock to the
// action thread: each keeps the gain it was made with and its number.

namespace {

const std::string kFixtures = std::string(VENDRIK_FIXTURE_DIR) + "/trajectory/";
constexpr int STEP = 0;   // step5.trj: 5 rows, played once
constexpr int CYCLE = 1;  // cycle3.trj: continuous

std::string Perception(int k) { return "(time (now " + std::to_string(10.0 + 0.02 * k) + "))"; }

class TrajectoryAgent : public BaseAgent {
 public:
  TrajectoryAgent() {
    WM().teamName = "Kestrelvane-Vendrik";
    syncMode = true;  // every cycle answers, idle or not
    system = new TrajectoryActionSystem(WM());
    RegisterActionSystem(system);
    EXPECT_TRUE(system->LoadTRJFile(kFixtures + "step5.trj"));
    EXPECT_TRUE(system->LoadTRJFile(kFixtures + "cycle3.trj"));
    SetActionType("Step", ActionTypeBase(STEP, TrajectoryAction::TRAJ_SYSTEM_ID));
    SetActionType("Cycle", ActionTypeBase(CYCLE, TrajectoryAction::TRAJ_SYSTEM_ID));
    system->SetPlayObserver([this](const TrajectoryActionSystem::Action& a) {
      std::lock_guard<std::mutex> lock(mutex_);
      played_.push_back(a);
    });
  }
  void Think() override {}
  std::vector<TrajectoryActionSystem::Action> Played() {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
  }
  TrajectoryActionSystem* system;  // owned by the action manager

 private:
  std::mutex mutex_;  // guards played_
  std::vector<TrajectoryActionSystem::Action> played_;
};

class RequestsThroughTheAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    agent.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    runner = std::thread([this] { agent.Run(false); });
    ASSERT_TRUE(server.NextFrame().has_value());  // scene
    ASSERT_TRUE(server.Send(Perception(next++)));
    ASSERT_TRUE(server.NextFrame().has_value());  // init
  }
  // One perception and the action cycle that answers it.
  void Cycle() {
    ASSERT_TRUE(server.Send(Perception(next++)));
    ASSERT_TRUE(server.NextFrame().has_value());
  }
  void TearDown() override {
    server.Close();
    if (runner.joinable()) runner.join();
  }

  FakeServer server;
  TrajectoryAgent agent;
  std::thread runner;
  int next = 1;
};

TEST_F(RequestsThroughTheAgent, TheRequestTakenPlaysAtTheGainItWasMadeWith) {
  TrajectoryAction::gain = 10;
  const std::uint64_t first = agent.SetAction(ActionTypeBase(CYCLE, TrajectoryAction::TRAJ_SYSTEM_ID));
  TrajectoryAction::gain = 100;
  const std::uint64_t second = agent.SetAction(ActionTypeBase(STEP, TrajectoryAction::TRAJ_SYSTEM_ID));
  // The requester already sets up its next request before the action thread takes this one.
  TrajectoryAction::gain = 55;
  EXPECT_EQ(first + 1, second);
  Cycle();
  EXPECT_EQ(second, agent.HandedRequest());
  const auto played = agent.Played();
  ASSERT_EQ(1u, played.size());
  EXPECT_EQ(STEP, played[0].type);
  EXPECT_EQ(100, played[0].gain);
  EXPECT_EQ(second, played[0].number);
  EXPECT_EQ(ActionTypeBase(STEP, TrajectoryAction::TRAJ_SYSTEM_ID, 1), agent.GetRunningAction());
}

TEST_F(RequestsThroughTheAgent, AOneCycleRunIsSeenAsStartedAndEndedAfterItIsGone) {
  TrajectoryAction::gain = 40;
  const std::uint64_t request = agent.SetAction(ActionTypeBase(STEP, TrajectoryAction::TRAJ_SYSTEM_ID));
  for (int i = 0; i < 6; ++i) Cycle();  // five rows, then idle
  EXPECT_EQ(ActionTypeBase::None(), agent.GetRunningAction());
  EXPECT_GE(agent.system->PlayingRequest(), request);
  EXPECT_GE(agent.system->FinishedRequest(), request);
}

}  // namespace
