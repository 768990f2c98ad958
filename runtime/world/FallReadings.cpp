/*
 * Keeps the last 20 fall states in a ring indexed by count_ % WINDOW. A reader takes a Mark and
 * later calls Since to tally the readings added after it.
 */
#include "runtime/world/FallReadings.h"

#include <algorithm>

#include <boost/thread/locks.hpp>

void FallReadings::Add(int state) {
  boost::lock_guard<boost::mutex> lock(mutex_);
  states_[count_ % WINDOW] = state >= 1 && state <= 4 ? state : 0;
  ++count_;
}

void FallReadings::Forget() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  // count_ stays as it is, since resetting it would leave earlier marks ahead of it.
  states_.fill(0);
}

std::uint64_t FallReadings::Mark() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return count_;
}

FallReadings::Tally FallReadings::Since(std::uint64_t mark) const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  // With count_ at 50, mark 20 starts at 30 and mark 45 at 45; testing count_ first keeps the
  // unsigned subtraction from wrapping.
  const std::uint64_t first = std::max(mark, count_ > WINDOW ? count_ - WINDOW : 0);
  std::array<std::uint64_t, 5> perState{};
  Tally tally;
  std::uint64_t mostReadCount = 0;
  for (std::uint64_t n = first; n < count_; ++n) {
    const int state = states_[n % WINDOW];
    if (state == 0) continue;
    ++tally.fallen;
    const std::uint64_t read = ++perState[static_cast<std::size_t>(state)];
    if (read >= mostReadCount) {
      mostReadCount = read;
      tally.mostRead = state;
    }
  }
  return tally;
}
