#pragma once

#include "motion/AgentBodyStates.h"
#include "motion/TransitionData.h"
#include "runtime/link/ParseTree.h"

#include <map>
#include <utility>

/// The transitions of one state-based motion system, by (from posture, to posture).
/// Transition blocks for a pair already loaded add their steps to it.
///
/// Owned by the StateBasedActionSystem and bound to its posture store. Filled on the
/// main thread while motion files load; during play the action thread looks pairs up
/// and plays the transitions it gets. Nothing is ever removed once loaded.
class TransitionManager {
 public:
  explicit TransitionManager(const AgentBodyStates& states) : bodyStates(states) {}
  virtual ~TransitionManager() = default;
  TransitionManager(const TransitionManager&) = delete;
  TransitionManager& operator=(const TransitionManager&) = delete;

  /// Reads one Transition block. Throws Exception when From or To names a posture that
  /// is not loaded, and std::out_of_range for a SetParam item without a value.
  void LoadTransition(const ParseTree* block);

  /// The transition for the pair, or null after a level-2 line naming both postures.
  TransitionData* Transition(int from, int to);

  std::map<std::pair<int, int>, TransitionData> transitions;
  const AgentBodyStates& bodyStates;
};
