/*
 * Turns one Transition block into an entry of the transitions map and looks entries up by posture
 * pair. Loading finds both postures first, lets the map's entry read the block, and then completes
 * the steps from the destination posture. A pair left without steps gets no entry, so looking it
 * up gives null.
 */
#include "motion/TransitionManager.h"

#include "motion/MotionFileItem.h"
#include "runtime/logging/Logger.h"

#include <exception>
#include <string>

void TransitionManager::LoadTransition(const ParseTree* block) {
  MessageComposer(9) << "\nLoading Transition...";
  int from = -1;
  int to = -1;
  if (block != nullptr) {
    for (const ParseTree::Item& item : block->items) {
      // From A, From B, To C loads B to C: a repeated item overwrites until both ends are known,
      // and later ones are ignored.
      if (from != -1 && to != -1) break;
      const std::string* value = ItemValue(item);
      // A bare From or To gives no posture; the block then lacks it.
      if (value == nullptr) continue;
      if (item.first == "From") from = bodyStates.GetStateNumber(*value);
      if (item.first == "To") to = bodyStates.GetStateNumber(*value);
    }
  }
  if (from == -1 || to == -1) {
    MessageComposer(2) << "Error in transition data: source/destination state not specified.";
    return;
  }
  MessageComposer(9) << "Loading transition from state " << from << " to " << to;

  const std::pair<int, int> key(from, to);
  // Must be taken before operator[] creates the entry: on a throw, steps from an earlier block for
  // this pair are kept.
  const bool inserted = transitions.find(key) == transitions.end();
  TransitionData& transition = transitions[key];
  try {
    transition.ReadTransitionData(block);
  } catch (const std::exception&) {
    // The error ends the loading; leave no empty transition behind.
    if (inserted) transitions.erase(key);
    throw;
  }
  const std::string label =
      "transition " + bodyStates.StateName(from) + " to " + bodyStates.StateName(to);
  if (transition.steps.empty()) {
    // Nothing to play: the executor would have no step to command.
    transitions.erase(key);
    MessageComposer(2) << "Action FileLoader: " << label << " has no step, dropped";
    return;
  }
  // This order matters: targets given here can leave entries with a target but no rate, which the
  // next call looks for.
  transition.ApplyFinalState(bodyStates.bodies[to]);
  transition.FillMissingRates(label);
}

TransitionData* TransitionManager::Transition(int from, int to) {
  const auto found = transitions.find(std::make_pair(from, to));
  if (found != transitions.end()) return &found->second;
  MessageComposer(2) << "Transition not available from " << bodyStates.StateName(from) << " to "
                     << bodyStates.StateName(to);
  return nullptr;
}
