#pragma once

#include "player/Player.h"
#include "support/FakeServer.h"
#include "support/JointPlant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

/// The trajectories the trajectory player took, as "type@gain", in order.
using Played = std::vector<std::string>;

/// Enters a directory for the life of the object: a player reads its files from the
/// working directory when it is built.
class EnteredDirectory {
 public:
  explicit EnteredDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~EnteredDirectory() { std::filesystem::current_path(saved_); }
  EnteredDirectory(const EnteredDirectory&) = delete;
  EnteredDirectory& operator=(const EnteredDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

/// A player in sync mode that records every request its trajectory player takes, with
/// the gain it plays at. The recording is written on the action thread and read on any.
class RecordingPlayer : public Player {
 public:
  RecordingPlayer() : Player("Kestrelvane-Vendrik") {
    syncMode = true;  // the plant steps once per "(syn)"
    trajectorySystem->SetPlayObserver([this](const TrajectoryActionSystem::Action& a) {
      std::ostringstream entry;
      entry << a.type << "@" << a.gain;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        played_.push_back(entry.str());
        seen_.push_back(entry.str());
      }
      changed_.notify_all();
    });
  }
  // The action thread calls the observer, which uses this class's members: it must end
  // before they go, not in the base class's destructor after them.
  ~RecordingPlayer() override {
    Stop();
    Finalize();
  }
  RecordingPlayer(const RecordingPlayer&) = delete;
  RecordingPlayer& operator=(const RecordingPlayer&) = delete;

  /// What was played since the last call.
  Played TakePlayed() {
    std::lock_guard<std::mutex> lock(mutex_);
    Played taken;
    taken.swap(played_);
    return taken;
  }
  /// Whether `entry` ("type@gain") has been played, whether taken or not.
  bool HasPlayed(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(seen_.begin(), seen_.end(), entry) != seen_.end();
  }
  /// Waits until `entry` has been played, whether taken or not.
  bool WaitForPlayed(const std::string& entry, double timeoutS = 60) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS),
                             [&] { return std::find(seen_.begin(), seen_.end(), entry) != seen_.end(); });
  }
  using BasePlayer::lastPlayMode;
  using BasePlayer::trajectorySystem;

 private:
  std::mutex mutex_;  // guards played_ and seen_
  std::condition_variable changed_;
  Played played_;
  Played seen_;
};

/// A player built from a run directory, connected to a fake server that plays the joint
/// plant, with its perception and action threads running; the test's thread is the
/// deciding thread.
class PlayerOnPlant : public ::testing::Test {
 protected:
  static std::string RunDirectory() { return std::string(VENDRIK_SOURCE_DIR) + "/run"; }

  /// `unum`: the uniform number the player takes (the plant never tells one), or 0 for
  /// the world model's own start value.
  void Start(const std::string& directory = RunDirectory(), int unum = 0) {
    {
      EnteredDirectory in(directory);
      player = std::make_unique<RecordingPlayer>();
    }
    if (unum > 0) player->WM().myId = TEAMMATE_1 + unum - 1;
    player->Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(server.Play(plant.Script(true)));  // timed: the init message carries no (syn)
    player->Initialize(false);
  }
  void TearDown() override {
    // A held plant keeps the server's thread, which the server's end needs; a test that
    // failed may have left it held.
    plant.Release();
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

  // The server's script thread plays the plant until the server goes, so the plant
  // outlives the server.
  JointPlant plant;
  FakeServer server;
  std::unique_ptr<RecordingPlayer> player;
};
