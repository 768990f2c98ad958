#pragma once

#include "motion/AgentBodyStates.h"
#include "runtime/link/ParseTree.h"

#include <atomic>
#include <vector>

/// One state-based action: three lists of postures (Init, Acting, Finish) and the walk
/// through them. A continuous action loops its Acting list until a stop is requested,
/// then plays its Finish list; a run-once action plays each list once.
///
/// Loaded on the main thread while the player is built. During play the executor
/// changes only the walk fields (phase, stateIndex, stopRequested, holdFirst) on the
/// action thread; stopRequested may also be set from the deciding thread through the
/// executor's Stop, so it is atomic.
class Action {
 public:
  /// One entry of a phase list.
  struct State {
    int state = -1;        // posture number; -1 when the entry has no name item
    bool starter = false;  // stored and read by nothing else
  };

  static constexpr int INIT = 0;
  static constexpr int ACTING = 1;
  static constexpr int FINISH = 2;

  Action() = default;
  virtual ~Action() = default;
  Action(const Action& other);
  Action& operator=(const Action& other);

  /// Reads the Init, Acting and Finish lists of an Action block; other items are
  /// ignored. Throws when a state entry names a posture that is not loaded.
  void LoadAction(const ParseTree* block, const AgentBodyStates& states);
  /// Appends the entries of one phase list and reads its Type item.
  void LoadStates(int phase, const ParseTree* list, const AgentBodyStates& states);

  /// The posture the next ChangeState moves to, or -1 when the walk is over.
  int NextState() const;
  /// Moves the walk one entry on; false when it cannot move (the walk is over).
  bool ChangeState();
  /// The posture of the current entry, or -1 when there is none.
  int CurrentState() const;
  /// Puts the walk back to the start of the action's first list, as the executor does
  /// when the action ends.
  void Reset();
  /// Number of state entries in all three lists.
  std::size_t EntryCount() const;

  bool hasStates = false;  // a state entry has been loaded
  int continuous = 1;      // 1 loops the Acting list until a stop; 0 plays it once
  int phase = INIT;
  unsigned stateIndex = 0;  // position in the current phase's list
  std::atomic<bool> stopRequested{false};
  bool holdFirst = false;  // the next ChangeState keeps the current position
  std::vector<State> phases[3];

 private:
  int FirstState(int phaseIndex) const;
};
