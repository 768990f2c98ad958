#include "programs/StartUp.h"

#include "player/Player.h"
#include "programs/Options.h"
#include "rcssnet/Addr.h"
#include "runtime/console/CursesLock.h"
#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"
#include "runtime/console/NcursesWindow.h"
#include "runtime/startup/RandomSeed.h"
#include "runtime/startup/SetupLogger.h"
#include "training/CpgTrainer.h"
#include "training/MatlabTrainer.h"
#include "training/RLTrainer.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <curses.h>

namespace {

const char* const DEFAULT_TEAM_NAME = "Kestrelvane-Vendrik";

// Connects and runs what the training mode asks for; returns when the agent or the
// trainer has ended.
void ConnectAndRun(Player& player, const StartOptions& options) {
  const rcss::net::Addr address(options.port, options.host);
  player.Connect(address);
  switch (options.trainingMode) {
    case TRAIN_RL: {
      RLTrainer trainer(player);
      trainer.Train();
      break;
    }
    case TRAIN_MATLAB: {
      MatlabTrainer trainer(player);
      trainer.Train();
      break;
    }
    case TRAIN_CPG: {
      // From its construction on the trainer belongs to the player's action manager,
      // which deletes it with the player, after the agent's threads are joined.
      CpgTrainer* trainer = new CpgTrainer(player);
      trainer->Train();
      break;
    }
    case NORMAL_PLAY:
      player.Run(options.console);
      break;
    default:
      Log.log(2, std::string("Unknown play mode"));
      break;
  }
}

}  // namespace

int RunVendrik(int argc, char** argv) {
  // Declared before the player so that it outlives everything that may log into it.
  std::ofstream logFile;
  StartOptions options;

  // The program's levels come first, so that builds A and C show the warning of a
  // seeding that could not read its source.
  SetupLogger();
  InitRandomSeed();

  int status = 0;
  bool cursesOn = false;
  std::optional<std::string> failure;  // the reason a start failed with
  try {
    Player player(DEFAULT_TEAM_NAME);
    switch (ReadOptions(argc, argv, player, options)) {
      case OptionsOutcome::EXIT:
        break;
      case OptionsOutcome::ERROR:
        status = 1;
        break;
      case OptionsOutcome::CONNECT:
        if (options.console) {
          Log.setOutputStream(InitNcursesWindow());
          cursesOn = true;
        }
        if (!options.logFileName.empty()) {
          logFile.open(options.logFileName, std::ios::out | std::ios::trunc);
          if (!logFile) throw Exception("Cannot open log file: " + options.logFileName);
          Log.setOutputStream(logFile);
        }
        ConnectAndRun(player, options);
        break;
    }
  } catch (const std::exception& e) {
    MessageComposer(2) << "Oh, No! -> " << e.what();
    failure = e.what();
    if (cursesOn) {
      boost::mutex::scoped_lock lock(CursesLock());
      wgetch(stdscr);
    }
    status = 1;
  }

  if (cursesOn) {
    boost::mutex::scoped_lock lock(CursesLock());
    refresh();
    endwin();
  }
  // Build B enables no level, so the reason must also reach standard error. Written
  // once curses has ended: text written meanwhile lands on the curses screen, which
  // the terminal wipes or swaps away.
  if (failure) std::cerr << "Oh, No! -> " << *failure << std::endl;
  // The log file closes when this function returns; nothing may log into it after.
  Log.setOutputStream(std::cout);
  return status;
}
