/*
 * Generates the small set of configuration, state and trajectory files a player reads at its
 * start. WritePlayerFiles puts them all into a temporary directory, using the text constants and
 * the two text builders below. The list files name the others by paths relative to that directory,
 * so the player has to run with it as working directory.
 */
#include "support/PlayerFiles.h"

#include <sstream>

namespace {

// Transitions and actions refer to these states by name, so renaming Stand or Reach here means
// changing the texts below too.
const char* const POSTURES =
    "(State (name Stand) (NAO_RIGHT_TORSO_SHOULDER (axis1 0)))\n"
    "(State (name Reach) (NAO_RIGHT_TORSO_SHOULDER (axis1 -30)))\n";

const char* const TRANSITIONS =
    "(Transition (From Stand) (To Reach) (Step (name up) (NAO_RIGHT_TORSO_SHOULDER (rates 1))))\n"
    "(Transition (From Reach) (To Stand) (Step (name down) (NAO_RIGHT_TORSO_SHOULDER (rates 1))))\n";

const char* const ACTIONS =
    "(Action (name reset) (Init (Type runonce) (state (name Stand))) (Acting (state (name Reach)))"
    " (Finish (state (name Stand))))\n"
    "(Action (name walk) (Acting (state (name Stand) (starter true)) (state (name Reach))))\n";

// Puts 20 equal values on a line, with blanks only between them.
std::string Repeat(double value) {
  std::ostringstream line;
  for (int i = 0; i < 20; ++i) line << (i == 0 ? "" : " ") << value;
  return line.str();
}

}  // namespace

const std::vector<std::string>& PlayerTrajectoryNames() {
  static const std::vector<std::string> names = {
      "Walk",      "TurnRight",  "UTurnRight", "SideRight", "KickLeft", "KickRight",
      "KickSideLeft", "KickSideRight", "StandBack", "StandFront", "Zero",  "Idle",
      "Bias",      "Straight",   "Cross",      "FallRight", "FallLeft", "KickStart"};
  return names;
}

// A call with "Walk", 3 rows and continuous set gives the header "Walk 3 1", a line of 20 zeros
// for the bias and three lines of 20 angles.
std::string TinyTrajectory(const std::string& name, int rows, bool continuous, double angle) {
  std::ostringstream text;
  text << name << " " << rows << " " << (continuous ? 1 : 0) << "\n" << Repeat(0) << "\n";
  for (int row = 0; row < rows; ++row) text << Repeat(angle) << "\n";
  return text.str();
}

std::string ExampleFormationBlock() {
  return "2\n"
         "-8 -5 -5 -2 -2 0\n"
         "0 2 -2 1 -1 0\n"
         "1 2 3 4 4 5\n"
         "0 0 0.5 0 0 0 0 0 0\n"
         "0 0 0.25 0 0 0 0 0 0\n"
         "0 0 0 0 0 0 0 0 0\n"
         "-9 -9 -9 -9 -9 -9 -9 -9 -9\n"
         "0 0 0 0 0 0 0 0 0\n";
}

void WritePlayerFiles(const TempDir& dir) {
  std::string formations = "# formations of the tests\n" + ExampleFormationBlock();
  for (const char* number : {"3", "4"}) {
    const std::string block = ExampleFormationBlock();
    // The block starts with its number, a single character, so dropping that and putting "3" or
    // "4" in front yields the same formation under another number.
    formations += number + block.substr(1);
  }
  dir.Write("formations.conf", formations);

  dir.Write("Actions/data/postures.st", POSTURES);
  dir.Write("Actions/data/transitions.trans", TRANSITIONS);
  dir.Write("Actions/data/actions.act", ACTIONS);
  dir.Write("Actions/data/datafiles.list",
            "Actions/data/postures.st\nActions/data/transitions.trans\nActions/data/actions.act\n");

  std::string list;
  for (const std::string& name : PlayerTrajectoryNames()) {
    const bool continuous = name == "Walk" || name == "TurnRight";
    const std::string path = "Actions/data/" + name + ".trj";
    dir.Write(path, TinyTrajectory(name, 3, continuous));
    // The list is built in the loop that writes the files, so each entry has its file and the
    // order is that of PlayerTrajectoryNames.
    list += path + "\n";
  }
  dir.Write("Actions/data/trajectory_datafiles.list", list);
}
