#pragma once

#include <string>

/// The player of one process. Until the skills and the motion system are in, it holds
/// only its team name and refuses motion files with an error, so a start that asks
/// for them fails loudly instead of running without them.
class Player {
 public:
  explicit Player(const std::string& teamName);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// Loads a motion file into the motion system its extension names.
  void LoadActionFile(const std::string& fileName);
  void SetTeamName(const std::string& teamName) { teamName_ = teamName; }
  const std::string& TeamName() const { return teamName_; }

 private:
  std::string teamName_;
};
