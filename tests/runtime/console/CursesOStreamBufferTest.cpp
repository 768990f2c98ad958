#include "runtime/console/CursesOStreamBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include <curses.h>

namespace {

// Exposes overflow, which the stream normally calls for every character.
class OpenBuffer : public CursesOStreamBuffer {
 public:
  using CursesOStreamBuffer::overflow;
};

// A curses screen on a scratch file instead of the terminal, so the test needs none.
class ScratchScreen {
 public:
  ScratchScreen() : out_(std::tmpfile()), in_(std::fopen("/dev/null", "r")) {
    screen_ = newterm(const_cast<char*>("vt100"), out_, in_);
    if (screen_ != nullptr) set_term(screen_);
  }
  ~ScratchScreen() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    std::fclose(out_);
    std::fclose(in_);
  }
  bool Ready() const { return screen_ != nullptr; }

 private:
  FILE* out_;
  FILE* in_;
  SCREEN* screen_ = nullptr;
};

char CharAt(int row, int column) {
  return static_cast<char>(mvwinch(stdscr, row, column) & A_CHARTEXT);
}

}  // namespace

TEST(CursesOStreamBuffer, EveryCharacterReachesTheScreenAndEndOfFileNothing) {
  ScratchScreen screen;
  ASSERT_TRUE(screen.Ready());
  OpenBuffer buffer;
  std::ostream out(&buffer);
  out << "ok";
  EXPECT_EQ(std::char_traits<char>::eof(), buffer.overflow(std::char_traits<char>::eof()));
  EXPECT_EQ('!', buffer.overflow('!'));
  EXPECT_EQ('o', CharAt(0, 0));
  EXPECT_EQ('k', CharAt(0, 1));
  EXPECT_EQ('!', CharAt(0, 2));
  EXPECT_EQ(' ', CharAt(0, 3));
}
