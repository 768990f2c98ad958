#pragma once

#include <streambuf>

/// A stream buffer with no buffer of its own: every character written reaches
/// `overflow`, which prints it on the curses standard screen under the curses lock.
/// Log output from any thread goes through it when the console is on.
class CursesOStreamBuffer : public std::streambuf {
 public:
  CursesOStreamBuffer() = default;
  ~CursesOStreamBuffer() override = default;

 protected:
  /// Prints the character with printw("%c"); end-of-file prints nothing. Returns the
  /// character in every case.
  int_type overflow(int_type c) override;
};
