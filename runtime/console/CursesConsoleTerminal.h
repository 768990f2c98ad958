#pragma once

#include "runtime/console/ConsoleTerminal.h"

#include <string>

#include <unistd.h>

/// The console on the curses standard screen that start-up opened. Every curses call
/// holds the curses lock, which log output from the other threads takes too; the wait
/// for a key happens outside the lock, so log lines go on appearing while the console
/// waits. Made, used and destroyed on the console thread.
class CursesConsoleTerminal : public ConsoleTerminal {
 public:
  static constexpr int KEY_WAIT_MS = 100;
  /// How long curses waits, under the lock, for the rest of a key sequence after an
  /// Escape. Curses' own default is a second, which a lone Escape would make every
  /// logging thread wait out; a terminal sends a key's sequence in one piece.
  static constexpr int ESCAPE_WAIT_MS = 25;

  /// `inputFd` is the descriptor curses reads keys from: standard input for a screen
  /// made by initscr. Switches key reads to not waiting and shortens the Escape wait.
  explicit CursesConsoleTerminal(int inputFd = STDIN_FILENO);
  /// Switches key reads back to waiting, as start-up's last key read expects, and
  /// restores the Escape wait.
  ~CursesConsoleTerminal() override;
  CursesConsoleTerminal(const CursesConsoleTerminal&) = delete;
  CursesConsoleTerminal& operator=(const CursesConsoleTerminal&) = delete;

  /// A change of the window size is no key: NO_KEY.
  int ReadKey() override;
  void Print(const std::string& text) override;

 private:
  int inputFd_;
  int savedEscapeWaitMs_ = 0;
};
