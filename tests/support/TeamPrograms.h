#pragma once

#include "support/ProcessRunner.h"
#include "support/TeamServer.h"

#include <future>
#include <string>
#include <vector>

/// Player programs of one team on a TeamServer: each started as a process of its own,
/// from one run directory, with the server's port and the team's name. Declare it after
/// the server and the directory: an owner that ends early (a failed assertion) closes
/// the server's connections, which ends every player, and waits for them before the
/// server and the directory go.
class TeamPrograms {
 public:
  TeamPrograms(TeamServer& server, const TempDir& runDirectory, std::string team);
  ~TeamPrograms();
  TeamPrograms(const TeamPrograms&) = delete;
  TeamPrograms& operator=(const TeamPrograms&) = delete;

  /// Starts `binary` and returns at once; the player joins in its own time
  /// (TeamServer::WaitForMembers).
  void Start(const std::string& binary);
  /// Closes every connection of the server and waits for each player: how each ended,
  /// in the order started.
  std::vector<ProcessResult> Finish();

 private:
  TeamServer& server_;
  const std::string workDir_;
  const std::string team_;
  std::vector<std::future<ProcessResult>> players_;
};
