#pragma once

#include "player/Player.h"
#include "support/InDirectory.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"

#include <filesystem>
#include <string>

/// The working directory of a TestPlayer: a fresh run directory with the files of
/// WritePlayerFiles (and other formations when given), entered for the player's life.
class RunDirectoryEntered {
 public:
  explicit RunDirectoryEntered(const std::string& formations) : in_(Filled(dir_, formations)) {}

 private:
  static std::string Filled(TempDir& dir, const std::string& formations) {
    WritePlayerFiles(dir);
    if (!formations.empty()) dir.Write("formations.conf", formations);
    return dir.Path();
  }

  TempDir dir_;
  InDirectory in_;  // after dir_: leaves it before it is removed
};

/// A Player driven by hand on the test's thread, with no agent thread: perceptions go
/// straight into its world model and its decisions are called directly. The blocking
/// skills return at once (their waits end while the agent is not running), and what it
/// says, beams and requests stays in the command buffer and the pending request for the
/// test to read.
class TestPlayer : private RunDirectoryEntered, public Player {
 public:
  /// `formations`: the text of "formations.conf", or empty for WritePlayerFiles' own.
  explicit TestPlayer(const std::string& team, const std::string& formations = "")
      : RunDirectoryEntered(formations), Player(team) {}

  /// Handles one perception as the perception thread would.
  bool Feed(const std::string& perception) { return WM().HandlePerception(perception); }
  /// The commands given since the last call.
  std::string TakeCommands() {
    const std::string text = commandStream.str();
    commandStream.str("");
    return text;
  }
  /// The request waiting for the next action cycle, and none after it.
  ActionTypeBase TakePending() {
    const ActionTypeBase pending = pendingAction;
    pendingAction = ActionTypeBase::None();
    return pending;
  }

  using BasePlayer::formations;
  using BasePlayer::lastPlayMode;
  using Player::heardFollowerCost;
  using Player::heardFollowerDirection;
  using Player::heardFollowerTime;
#if !VENDRIK_BUILD_A
  using Player::hit;
  using Player::isBallFollower;
  using Player::targetReached;
  using Player::LandmarkPolar;
#endif
  using Player::followTurning;
  using Player::turning;
};
