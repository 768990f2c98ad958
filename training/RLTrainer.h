#pragma once

#include "training/State.h"

#include <cstddef>
#include <string>
#include <vector>

class Player;

/// The start of a reinforcement-learning trainer: the state space read from the
/// state-space file and a value table over it. The first `Train` sizes the table;
/// every later one takes one random step through the space and clears the visited
/// entry. There is no reward and no robot command yet.
///
/// Built and run by start-up on the main thread; one thread.
class RLTrainer {
 public:
  /// Reads the state space (Joint::Init's errors pass through). The player is kept
  /// for the trainer to come and not used.
  RLTrainer(Player& player, const std::string& stateSpaceFile = Joint::STATE_SPACE_FILE);
  virtual ~RLTrainer() = default;
  RLTrainer(const RLTrainer&) = delete;
  RLTrainer& operator=(const RLTrainer&) = delete;

  /// Most entries a value table may have (128 MiB of values). A trial takes seconds,
  /// so no training run visits more than a sliver of a larger space; a file that asks
  /// for one is taken as broken rather than an allocation to attempt.
  static constexpr std::size_t MAX_TABLE_ENTRIES = std::size_t{1} << 24;

  /// True on every call. Throws Exception, before anything is allocated, when the table
  /// would need more than MAX_TABLE_ENTRIES entries, and the allocation's own error when
  /// it fails.
  bool Train();

  /// The entry of the current state: dimension 0 outermost, dimension 3 innermost.
  std::size_t TableIndex() const;

  State state;
  std::vector<double> values;  // a * b * c * d entries once sized, 0 when allocated
  Player& player;
  int cycle = 0;       // calls of Train so far
  bool reset = true;   // the next exploring call starts from a random state
  int a = 0, b = 0, c = 0, d = 0;  // state counts of dimensions 0 to 3
};
