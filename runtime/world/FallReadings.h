#pragma once

#include <array>
#include <cstdint>

#include <boost/thread/mutex.hpp>

/// The fall state of each recent perception, kept by the perception thread so that a
/// deciding thread that sees only some perceptions still weighs every one of them.
///
/// A robot on its back whose legs still play a walk reads fallen in only every third or
/// fourth perception; one that stands reads fallen for a perception or two after a
/// knock. Only the count of fallen readings over a window tells the two apart.
///
/// Threads: Add is the perception thread's; the others read from any thread. The
/// readings are guarded by mutex_.
class FallReadings {
 public:
  /// Perceptions looked back over.
  static constexpr std::uint64_t WINDOW = 20;

  /// What the window holds after a mark.
  struct Tally {
    std::uint64_t fallen = 0;  // readings with a fall state of 1 to 4
    int mostRead = 0;          // the fall state read most among them; 0 when none
  };

  /// Keeps the fall state of one perception, 0 for upright.
  void Add(int state);
  /// Counts every reading kept so far as upright, marks staying valid: a new server
  /// session starts with a robot that has not fallen in it.
  void Forget();
  /// How many readings were kept so far: a mark for Since.
  std::uint64_t Mark() const;
  /// Among the last WINDOW readings, those kept after `mark` was taken. A tie for the
  /// state read most goes to the newer reading.
  Tally Since(std::uint64_t mark) const;

 private:
  mutable boost::mutex mutex_;  // guards states_ and count_
  std::array<int, WINDOW> states_{};  // reading n at n % WINDOW
  std::uint64_t count_ = 0;
};
