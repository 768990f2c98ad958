#pragma once

#include "runtime/startup/TrainingMode.h"

#include <cstdint>
#include <string>

class Player;

/// What start-up does after reading the options.
enum class OptionsOutcome {
  CONNECT,  // go on: connect and run
  EXIT,     // help or version was printed; end with status 0
  ERROR     // an option error was reported on standard error; end with status 1
};

/// Everything the options set. Defaults are those of the option table.
struct StartOptions {
  std::uint16_t port = 3100;
  std::string host = "127.0.0.1";
  bool console = false;
  std::string logFileName;
  TrainingMode trainingMode = NORMAL_PLAY;
};

/// Reads the command line, then "general-options.cfg" from the working directory (the
/// command line wins), into `options`. Sets the player's team name when `teamname` is
/// given and loads every `load` file (and positional argument) into the player, in
/// order. Errors go to standard error as "error: " and the reason. Main thread only.
OptionsOutcome ReadOptions(int argc, char** argv, Player& player, StartOptions& options);
