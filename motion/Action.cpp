/*
 * Loads an action's three posture lists and steps through them. LoadAction sends each block to
 * LoadStates, which appends its entries; after that phase and stateIndex together mark the
 * position. NextState looks ahead without changing anything, ChangeState makes the move, and Reset
 * goes back to the start for another play.
 */
#include "motion/Action.h"

#include "motion/MotionFileItem.h"
#include "runtime/logging/Logger.h"

#include <string>

// Written out because std::atomic cannot be copied: the flag's value is loaded instead. The copy
// also takes over the current position in the walk. A field added to the class must be added here
// and in the assignment.
Action::Action(const Action& other)
    : hasStates(other.hasStates),
      continuous(other.continuous),
      phase(other.phase),
      stateIndex(other.stateIndex),
      stopRequested(other.stopRequested.load()),
      holdFirst(other.holdFirst),
      phases{other.phases[0], other.phases[1], other.phases[2]} {}

Action& Action::operator=(const Action& other) {
  hasStates = other.hasStates;
  continuous = other.continuous;
  phase = other.phase;
  stateIndex = other.stateIndex;
  stopRequested = other.stopRequested.load();
  holdFirst = other.holdFirst;
  for (int p = INIT; p <= FINISH; ++p) phases[p] = other.phases[p];
  return *this;
}

// A null block loads nothing. Lists are appended to, so a second call adds to the entries already
// there.
void Action::LoadAction(const ParseTree* block, const AgentBodyStates& states) {
  if (block != nullptr) {
    for (const ParseTree::Item& item : block->items) {
      if (item.first == "Init") {
        MessageComposer(6) << "Loading Init states...";
        LoadStates(INIT, ItemList(item), states);
      } else if (item.first == "Acting") {
        MessageComposer(6) << "Loading Acting states...";
        LoadStates(ACTING, ItemList(item), states);
      } else if (item.first == "Finish") {
        MessageComposer(6) << "Loading Finish states...";
        LoadStates(FINISH, ItemList(item), states);
      }
    }
  }
  // Without Init entries the walk must begin in Acting, or the current position would lie in an
  // empty list.
  if (phases[INIT].empty()) phase = ACTING;
}

// A Type item in any of the lists sets the same action-wide flag, so the last one read wins, and
// every value other than "runonce" means continuous. Items without a usable value are logged and
// skipped.
void Action::LoadStates(int phaseIndex, const ParseTree* list, const AgentBodyStates& states) {
  if (list == nullptr) return;
  for (const ParseTree::Item& item : list->items) {
    if (item.first == "Type") {
      const std::string* value = ItemValue(item);
      if (value == nullptr) {
        MessageComposer(2) << "Action FileLoader: (Type) without a value, skipped";
      } else if (*value == "runonce") {
        continuous = 0;
        MessageComposer(6) << "\tAction type is RUNONCE";
      } else {
        continuous = 1;
        MessageComposer(6) << "\tAction type is CONTINUOUS";
      }
    } else if (item.first == "state") {
      const ParseTree* entry = ItemList(item);
      if (entry == nullptr) {
        MessageComposer(2) << "Action FileLoader: (state) without a value, skipped";
        continue;
      }
      State state;
      for (const ParseTree::Item& field : entry->items) {
        if (field.first != "name" && field.first != "starter") continue;
        const std::string* value = ItemValue(field);
        if (value == nullptr) {
          MessageComposer(2) << "Action FileLoader: (" << field.first
                             << ") without a value in a state entry, skipped";
        } else if (field.first == "name") {
          state.state = states.GetStateNumber(*value);
          MessageComposer(6) << "\tAdd state: " << *value;
        } else {
          state.starter = *value == "true";
          MessageComposer(6) << "\tState is starter";
        }
      }
      // The first state entry of an action always starts it.
      if (!hasStates && !state.starter) state.starter = true;
      // Set only after the test above, and shared by all three lists, so just the first entry
      // loaded for the whole action is made a starter.
      hasStates = true;
      phases[phaseIndex].push_back(state);
    }
  }
}

int Action::FirstState(int phaseIndex) const {
  return phases[phaseIndex].empty() ? -1 : phases[phaseIndex].front().state;
}

int Action::CurrentState() const {
  const std::vector<State>& list = phases[phase];
  // An empty list has no entry even at index 0, which gives -1.
  return stateIndex < list.size() ? list[stateIndex].state : -1;
}

int Action::NextState() const {
  const std::vector<State>& list = phases[phase];
  // Adding 1 to the index, rather than subtracting 1 from the size, also works for an empty list,
  // where the unsigned size would wrap round.
  if (stateIndex + 1 < list.size()) return list[stateIndex + 1].state;
  switch (phase) {
    case INIT:
      return FirstState(ACTING);
    case ACTING:
      // A stop counts only at the end of the list. With three Acting entries and index 0, a stop
      // still lets entries 1 and 2 play before Finish.
      if (continuous != 0 && !stopRequested) return FirstState(ACTING);
      return FirstState(FINISH);
    default:
      return -1;
  }
}

// A run-once action with one Init entry, two Acting entries and no Finish returns true twice,
// reaching Acting 0 and Acting 1, and then false.
bool Action::ChangeState() {
  // The hold is used up by one call, which reports success without moving.
  if (holdFirst) {
    holdFirst = false;
    return true;
  }
  if (stateIndex + 1 < phases[phase].size()) {
    ++stateIndex;
    return true;
  }
  switch (phase) {
    case INIT:
      phase = ACTING;
      stateIndex = 0;
      return true;
    case ACTING:
      if (continuous != 0 && !stopRequested) {
        stateIndex = 0;
        return true;
      }
      // The position stays on the last Acting entry, so CurrentState still gives that posture.
      if (phases[FINISH].empty()) return false;
      phase = FINISH;
      stateIndex = 0;
      return true;
    default:
      return false;
  }
}

void Action::Reset() {
  stateIndex = 0;
  // A stop left set would make a continuous action leave Acting after one pass at its next play.
  stopRequested = false;
  holdFirst = false;
  phase = phases[INIT].empty() ? ACTING : INIT;
}

std::size_t Action::EntryCount() const {
  return phases[INIT].size() + phases[ACTING].size() + phases[FINISH].size();
}
