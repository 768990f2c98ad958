#pragma once

#include "runtime/console/ConsoleState.h"
#include "runtime/body/NaoBot.h"

#include <optional>
#include <string>

/// What one console key asks for: the screen text, and the calls the console thread
/// makes for it on the agent.
struct ConsoleReply {
  struct JointVelocity {
    NaoBot::Joint joint;
    float first;   // radians per second
    float second;  // radians per second; not sent for a hinge
  };

  /// Printed as it is, after the calls below.
  std::string text;
  /// BaseAgent::SetJointVelocity with these values.
  std::optional<JointVelocity> velocity;
  /// Append the body's State block with this name to the state file, then show
  /// whether that worked.
  std::optional<std::string> saveName;
  /// Send this text to the server as one message, under the agent's command lock.
  std::optional<std::string> send;
  /// Stop the agent.
  bool stop = false;
};

/// The console's start: opens the default state file and returns the text to show,
/// the start banner and, when no state file could be opened, an error line.
std::string StartConsole(ConsoleState& state);

/// The prompt of a key that reads a line (a, f, o, w) before it is handled; nullptr
/// for every other key.
const char* ConsolePrompt(int key);

/// Handles one key (a character, or a curses key code such as KEY_LEFT) with the line
/// typed after its prompt, and returns what to show and to call. Changes the
/// selection, the rates and the state file; touches nothing else.
ConsoleReply HandleConsoleKey(ConsoleState& state, int key, const std::string& line);
