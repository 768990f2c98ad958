/*
 * Measures elapsed time as the difference between two gettimeofday readings, the earlier one kept
 * in start_. This is the wall clock, so setting the system clock shifts the result.
 */
#include "runtime/logging/Timing.h"

#include <iomanip>

Timing::Timing() { restartTime(); }

void Timing::restartTime() { gettimeofday(&start_, nullptr); }

long double Timing::getTimeDifference(const timeval& a, const timeval& b) {
  // The microsecond part may be negative and then borrows from the seconds: 5.1 s minus 3.9 s is 2
  // + (-0.8) = 1.2.
  return static_cast<long double>(a.tv_sec - b.tv_sec) +
         static_cast<long double>(a.tv_usec - b.tv_usec) / 1000000.0L;
}

long double Timing::getElapsedTime(int factor) const {
  timeval now{};
  gettimeofday(&now, nullptr);
  return factor * getTimeDifference(now, start_);
}

void Timing::printTimeDiffWithText(std::ostream& out, const char* text, int factor) const {
  // The stream is the caller's (often the log's); a missing text must not leave it failed.
  if (text == nullptr) return;
  out << std::setfill('0') << std::setw(6) << getElapsedTime(factor) << ":" << text << "\n";
}

std::uint32_t Timing::getCurrentSystemTime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  // Widened to 64 bits before multiplying, so only the final cast drops high bits.
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_usec) / 1000u;
  return static_cast<std::uint32_t>(ms);
}
