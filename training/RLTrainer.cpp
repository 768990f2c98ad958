/*
 * Walks a four-dimensional grid at random and marks visits in a flat table. The first Train call
 * only sizes that table from the joints' state counts; later calls move the state and write
 * through TableIndex, which relies on those same counts.
 */
#include "training/RLTrainer.h"

#include "runtime/logging/Exception.h"

#include <cstdlib>

RLTrainer::RLTrainer(Player& player, const std::string& stateSpaceFile)
    : state(stateSpaceFile), player(player) {}

bool RLTrainer::Train() {
  const int old = cycle;
  cycle += 1;
  if (old == 0) {
    a = state.dimensions[0].GetStateCount();
    b = state.dimensions[1].GetStateCount();
    c = state.dimensions[2].GetStateCount();
    d = state.dimensions[3].GetStateCount();
    std::size_t entries = 1;
    for (const int count : {a, b, c, d}) {
      // Checked before each product, so that the product itself cannot wrap either.
      const std::size_t n = static_cast<std::size_t>(count);
      // Init rejects empty ranges, so n is at least 1 and the division is defined.
      if (entries > MAX_TABLE_ENTRIES / n) {
        throw Exception("The state table of " + std::to_string(a) + " x " + std::to_string(b) + " x " +
                        std::to_string(c) + " x " + std::to_string(d) + " entries is larger than " +
                        std::to_string(MAX_TABLE_ENTRIES) + " entries");
      }
      entries *= n;
    }
    values.assign(entries, 0.0);
    return true;
  }
  if (reset) state.Initialize();
  // Drawn and unused: keeps the sequence of random numbers the exploration sees.
  static_cast<void>(std::rand());
  state.ExploreNextState();
  values.at(TableIndex()) = 0.0;
  reset = false;
  return true;
}

std::size_t RLTrainer::TableIndex() const {
  std::size_t index = 0;
  const int counts[State::DIMENSION_COUNT] = {a, b, c, d};
  for (int i = 0; i < State::DIMENSION_COUNT; ++i) {
    // Counts 3, 4, 5, 6 with indices 1, 2, 0, 3 give ((1 * 4 + 2) * 5 + 0) * 6 + 3 = 183.
    index = index * static_cast<std::size_t>(counts[i]) + static_cast<std::size_t>(state.dimensions[i].GetStateIndex());
  }
  return index;
}
