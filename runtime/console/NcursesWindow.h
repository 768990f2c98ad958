#pragma once

#include <ostream>

/// Switches the terminal to curses mode (scrolling, raw keys, keypad, no echo) and
/// returns an output stream over a CursesOStreamBuffer. The stream and its buffer live
/// until the process ends. Called by start-up on the main thread.
std::ostream& InitNcursesWindow();
