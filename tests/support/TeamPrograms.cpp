/*
 * Runs each player program in a std::async task that blocks in RunProcess, and gathers the results
 * through futures once the server has been told to drop its connections.
 */
#include "support/TeamPrograms.h"

#include <utility>

TeamPrograms::TeamPrograms(TeamServer& server, const TempDir& runDirectory, std::string team)
    : server_(server), workDir_(runDirectory.Path()), team_(std::move(team)) {}

TeamPrograms::~TeamPrograms() {
  if (players_.empty()) return;
  server_.CloseAll();
  // wait(), not get(): a destructor must not throw what a player's run threw.
  for (auto& player : players_) player.wait();
}

void TeamPrograms::Start(const std::string& binary) {
  const std::vector<std::string> args = {"--host", "127.0.0.1", "--port", std::to_string(server_.Port()),
                                         "--teamname", team_};
  // The lambda holds copies of binary, args and workDir_, so the task refers to neither this
  // object nor the caller's string.
  players_.push_back(std::async(std::launch::async, [binary, args, workDir = workDir_] {
    return RunProcess(binary, args, workDir, 600);
  }));
}

std::vector<ProcessResult> TeamPrograms::Finish() {
  server_.CloseAll();
  std::vector<ProcessResult> results;
  for (auto& player : players_) results.push_back(player.get());
  players_.clear();
  return results;
}
