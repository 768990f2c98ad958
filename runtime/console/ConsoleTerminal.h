#pragma once

#include <string>

/// The screen and keyboard the console works on: the curses window in the program,
/// a script in tests. Called on the console thread only.
class ConsoleTerminal {
 public:
  /// What ReadKey returns when no key came in time (curses' ERR).
  static constexpr int NO_KEY = -1;

  virtual ~ConsoleTerminal() = default;

  /// Waits about 100 ms at most for one key and returns it: a character or a curses
  /// key code (KEY_LEFT ...), NO_KEY when none came. The short wait lets the console
  /// notice that the agent stopped.
  virtual int ReadKey() = 0;
  /// Shows the text as it is; a typed line may hold "%", so it is no format.
  virtual void Print(const std::string& text) = 0;
};
