#pragma once

#include "rcssnet/Addr.h"
#include "runtime/ConnectionManager.h"

#include <string>

/// The player of one process. Until the skills, the motion system and the agent base
/// are in, it holds only its team name and the server link, and refuses motion files
/// with an error, so a start that asks for them fails loudly instead of running
/// without them. Main thread only.
class Player {
 public:
  explicit Player(const std::string& teamName);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// Loads a motion file into the motion system its extension names.
  void LoadActionFile(const std::string& fileName);
  void SetTeamName(const std::string& teamName) { teamName_ = teamName; }
  const std::string& TeamName() const { return teamName_; }
  /// Connects the server link; throws the socket layer's error naming the address.
  void Connect(const rcss::net::Addr& address) { connection_.Connect(address); }

 private:
  std::string teamName_;
  ConnectionManager connection_;
};
