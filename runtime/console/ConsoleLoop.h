#pragma once

#include "runtime/console/ConsoleAgent.h"
#include "runtime/console/ConsoleState.h"
#include "runtime/console/ConsoleTerminal.h"

#include <optional>
#include <string>

/// The console thread's body: shows the banner, then reads keys and carries out what
/// each asks for (ConsoleKeys) until the agent stops, by the q key or from another
/// thread; it notices the latter within one key wait. An error is logged at level 2
/// and ends the console only; the agent goes on. `prefix` is the folder of the state
/// files. Runs on the console thread; returns when the console is done.
void RunConsole(ConsoleTerminal& terminal, ConsoleAgent& agent,
                const std::string& prefix = ConsoleState::DEFAULT_PREFIX);

/// The longest line the keys a, f, o and w take; further characters are dropped.
constexpr std::size_t MAX_CONSOLE_LINE = 99;

/// Reads one line for a key that asked for one, echoing what is typed: printable
/// characters up to MAX_CONSOLE_LINE, backspace removing the last, Enter ending it.
/// nullopt when the agent stops first.
std::optional<std::string> ReadConsoleLine(ConsoleTerminal& terminal, const ConsoleAgent& agent);

/// Appends the body's State block named `name` to the state file, flushes it, and
/// returns what to show: the save, or the failure to write it (a state file that
/// could not be opened, a full disk).
std::string SaveConsoleState(ConsoleState& state, const ConsoleAgent& agent,
                             const std::string& name);
