#pragma once

#include "player/Player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

/// The trajectories the trajectory player took, as "type@gain", in order.
using Played = std::vector<std::string>;

/// A player in sync mode that records every request its trajectory player takes, with
/// the gain it plays at. It is built from the working directory, as any player. The
/// recording is written on the action thread and read on any. All in this header, as
/// each test program compiles it against its own build's Player.
class SpiedPlayer : public Player {
 public:
  using OnPlay = std::function<void(const std::string& entry)>;

  SpiedPlayer() : Player("Kestrelvane-Vendrik") {
    syncMode = true;  // a plant that steps once per "(syn)" is answered every cycle
    trajectorySystem->SetPlayObserver([this](const TrajectoryActionSystem::Action& a) {
      std::ostringstream entry;
      entry << a.type << "@" << a.gain;
      OnPlay hook;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        played_.push_back(entry.str());
        hook = onPlay_;
      }
      changed_.notify_all();
      if (hook) hook(entry.str());
    });
  }
  // The action thread calls the observer, which uses this class's members: it must end
  // before they go, not in the base class's destructor after them.
  ~SpiedPlayer() override {
    Stop();
    Finalize();
  }
  SpiedPlayer(const SpiedPlayer&) = delete;
  SpiedPlayer& operator=(const SpiedPlayer&) = delete;

  /// What was played since the last call.
  Played TakePlayed() {
    std::lock_guard<std::mutex> lock(mutex_);
    Played taken;
    taken.swap(played_);
    return taken;
  }
  /// Whether `entry` ("type@gain") was played since the last TakePlayed.
  bool HasPlayed(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    return PlayedLocked(entry);
  }
  /// Waits until `entry` was played since the last TakePlayed; false after the timeout.
  bool WaitForPlayed(const std::string& entry, double timeoutS = 60) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return PlayedLocked(entry); });
  }
  /// Runs on the action thread after each request the trajectory player takes.
  void SetOnPlay(OnPlay hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    onPlay_ = std::move(hook);
  }
  /// The commands given since the last call; for a player whose threads do not run.
  std::string TakeCommands() {
    const std::string text = commandStream.str();
    commandStream.str("");
    return text;
  }

  using BasePlayer::formations;
  using BasePlayer::lastPlayMode;
  using BasePlayer::trajectorySystem;
#if !VENDRIK_BUILD_A
  using Player::targetReached;
#endif

 private:
  bool PlayedLocked(const std::string& entry) const {
    return std::find(played_.begin(), played_.end(), entry) != played_.end();
  }

  std::mutex mutex_;  // guards played_ and onPlay_
  std::condition_variable changed_;
  Played played_;
  OnPlay onPlay_;
};
