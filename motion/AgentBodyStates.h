#pragma once

#include "runtime/body/AgentBody.h"
#include "runtime/link/ParseTree.h"

#include <map>
#include <string>
#include <vector>

/// The named postures of one state-based motion system, read from the State blocks of
/// its motion files. Posture numbers are given in load order from 0 and run on across
/// every file loaded into the system. Of a posture only its joint angles are used: the
/// final steps of transitions take their targets from them.
///
/// Owned by the StateBasedActionSystem. Filled on the main thread while the player is
/// built, read-only afterwards (the action thread reads names for its log lines).
class AgentBodyStates {
 public:
  AgentBodyStates() = default;
  virtual ~AgentBodyStates() = default;
  AgentBodyStates(const AgentBodyStates&) = delete;
  AgentBodyStates& operator=(const AgentBodyStates&) = delete;

  /// Adds the posture of one State block (null for a bare one, which gives a nameless
  /// posture). A repeated name then means the newer posture; the older one stays
  /// loaded under its own number.
  void LoadState(const ParseTree* block);

  /// The number of the posture with that name; throws Exception "State not found: "
  /// when none is loaded, which ends the loading of the motion file.
  int GetStateNumber(const std::string& name) const;

  /// The name posture `number` was loaded under, for log lines; a number that names no
  /// posture (-1 for an entry without name, or the end of an action) prints as itself.
  std::string StateName(int number) const;

  std::vector<AgentBody> bodies;            // posture n is bodies[n]
  std::map<std::string, int> stateNumbers;  // name to the newest posture of that name
  std::vector<std::string> stateNames;      // the name posture n was loaded under
};
