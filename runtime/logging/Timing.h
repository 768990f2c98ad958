#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ostream>

/// A start time with microsecond resolution, and the clock readings built on it.
/// Owned by value (the logger holds one); not shared between threads.
class Timing {
 public:
  Timing();

  void restartTime();
  /// factor x (now - start), in seconds with microsecond resolution.
  long double getElapsedTime(int factor = 1) const;
  /// (a - b) in seconds.
  static long double getTimeDifference(const timeval& a, const timeval& b);
  /// Writes factor x elapsed seconds, zero-padded to width 6, then ":", text and "\n".
  /// A null text writes nothing and leaves the stream as it was.
  void printTimeDiffWithText(std::ostream& out, const char* text, int factor = 1) const;
  /// Wall-clock milliseconds since the epoch, kept to the low 32 bits (wraps every 49.7 days).
  static std::uint32_t getCurrentSystemTime();

  const timeval& start() const { return start_; }

 private:
  timeval start_{};
};
