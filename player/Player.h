#pragma once

#include "runtime/agent/BaseAgent.h"

#include <string>

/// The player of one process: an agent that perceives and sends its per-cycle commands
/// but decides nothing yet. Until the skills and the motion system are in, it refuses
/// motion files with an error, so a start that asks for them fails loudly instead of
/// running without them. Constructed and configured on the main thread before any
/// agent thread starts.
class Player : public BaseAgent {
 public:
  /// Takes the team name and reads "options.cfg" from the working directory.
  explicit Player(const std::string& teamName);

  void Think() override {}

  /// Loads a motion file into the motion system its extension names.
  void LoadActionFile(const std::string& fileName);
  /// The name sent in the init message and matched against seen players.
  void SetTeamName(const std::string& teamName) { WM().teamName = teamName; }
  const std::string& TeamName() const { return WM().teamName; }
  /// Reads the player's option file: "sync-mode" (boolean). A missing file leaves sync
  /// mode off silently; a bad one says why on standard error and leaves it off.
  void LoadConfigFile(const std::string& fileName);
};
