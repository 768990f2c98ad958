#include "player/Player.h"

#include "support/FakeServer.h"
#include "support/JointPlant.h"
#include "support/LogCapture.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// The blocking skills run against the joint plant: the player's threads run, the test's
// thread is the deciding thread, and every request the trajectory player takes is
// recorded with the gain it plays at.

namespace {

using Played = std::vector<std::string>;  // "type@gain"

const std::string kRunDirectory = std::string(VENDRIK_SOURCE_DIR) + "/run";

// Trajectory types of the action-name table.
constexpr int WALK = 0;
constexpr int KICK_RIGHT = 5;
constexpr int STAND_BACK = 8;
constexpr int CROSS = 14;
constexpr int ADDED = 18;

// The player reads its files from the working directory when it is built.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

class SpiedPlayer : public Player {
 public:
  SpiedPlayer() : Player("Kestrelvane-Vendrik") {
    syncMode = true;  // the plant steps once per "(syn)"
    trajectorySystem->SetPlayObserver([this](const TrajectoryActionSystem::Action& a) {
      std::lock_guard<std::mutex> lock(mutex_);
      std::ostringstream entry;
      entry << a.type << "@" << a.gain;
      played_.push_back(entry.str());
    });
  }
  Played TakePlayed() {
    std::lock_guard<std::mutex> lock(mutex_);
    Played taken;
    taken.swap(played_);
    return taken;
  }
  using BasePlayer::trajectorySystem;

 private:
  std::mutex mutex_;  // guards played_
  Played played_;
};

// A player built from a run directory, connected to a fake server that plays the joint
// plant, with its perception and action threads running.
class SkillsOnPlant : public ::testing::Test {
 protected:
  void Start(const std::string& directory = kRunDirectory) {
    {
      InDirectory in(directory);
      player = std::make_unique<SpiedPlayer>();
    }
    player->Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(server.Play(plant.Script(true)));  // timed: the init message carries no (syn)
    player->Initialize(false);
  }
  void TearDown() override {
    // Stops and joins the player's threads before the server goes.
    player.reset();
  }
  // Runs a skill on another thread; a skill that does not return within a minute
  // cannot be joined, so the suite ends there rather than hang.
  template <class Skill>
  void MustReturn(Skill skill) {
    std::future<void> done = std::async(std::launch::async, skill);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the skill did not return";
      std::abort();
    }
  }

  FakeServer server;
  JointPlant plant;
  std::unique_ptr<SpiedPlayer> player;
};

TEST_F(SkillsOnPlant, AKickTakesItsPosesAroundItAndEachPlaysAtItsGain) {
  Start();
  LogCapture log({10});
  MustReturn([this] { player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(KICK_RIGHT), 100, true); });
  EXPECT_EQ((Played{"11@10", "5@100", "11@10"}), player->TakePlayed());
  const auto lines = log.Lines();
  const auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at("I'm going to do 5"), at("action started "));
  EXPECT_LT(at("action started "), at("action finished "));
  EXPECT_LT(at("action finished "), static_cast<long>(lines.size()));
}

TEST_F(SkillsOnPlant, AnUnreachablePoseIsGivenUpAfter150PerceptionsAndTheRobotStillStandsUp) {
  plant.SetLimits(2, -10, 10);  // the right shoulder cannot reach the cross pose
  plant.SetAcc(9.5, 0, 0);      // fallen: state 4
  Start();
  LogCapture log({2});
  MustReturn([this] { player->GetUpIfNeeded(); });
  EXPECT_EQ((Played{"14@50", "11@10", "9@15", "11@10"}), player->TakePlayed());
  EXPECT_TRUE(log.Contains("GotoState: gave up on type 14"));
}

TEST_F(SkillsOnPlant, AServerThatClosesDuringAPoseEndsTheSkill) {
  plant.SetLimits(2, -10, 10);
  Start();
  MustReturn([this] {
    std::thread closer([this] {
      while (player->TakePlayed().empty()) std::this_thread::yield();
      server.Close();
    });
    TrajectoryAction::gain = 50;
    EXPECT_FALSE(player->GotoState(ActionTypeBase(CROSS, TrajectoryAction::TRAJ_SYSTEM_ID), 5));
    closer.join();
  });
}

}  // namespace
