#pragma once

#include "runtime/console/JointSelection.h"
#include "runtime/body/NaoBot.h"

#include <array>
#include <fstream>
#include <string>

/// What the console keeps for its whole run: the state file that saved postures are
/// appended to, a velocity pair per joint, and the joint selection. Owned and used by
/// the console thread alone.
struct ConsoleState {
  /// One joint's commanded velocities, radians per second. Every Nao joint is a hinge,
  /// so only `first` is ever sent.
  struct Rates {
    float first = 0;
    float second = 0;
  };

  static constexpr const char* DEFAULT_PREFIX = "data/";
  static constexpr const char* DEFAULT_STATE_FILE = "states.st";

  /// Opens nothing; `prefix` is the folder (with its trailing "/") of every state file.
  explicit ConsoleState(std::string prefix = DEFAULT_PREFIX);
  ConsoleState(const ConsoleState&) = delete;
  ConsoleState& operator=(const ConsoleState&) = delete;

  /// Closes the state file and opens prefix + name in its place: for reading and
  /// writing at its end, so that saves append; failing that (no such file yet),
  /// for appending, which creates it. Returns whether the file is open.
  bool OpenStateFile(const std::string& name);
  std::string StateFilePath(const std::string& name) const { return prefix + name; }

  std::string prefix;
  std::fstream stateFile;
  std::array<Rates, NaoBot::JOINT_COUNT> rates{};
  JointSelection::Part part = JointSelection::LEFT_HAND;
  int jointNumber = 1;
  /// The joint the arrow keys drive, kept equal to the selection's joint from the start.
  NaoBot::Joint currentJoint = JointSelection::GetJoint(JointSelection::LEFT_HAND, 1);
  /// The selection whose rates were last shown; a change of selection shows them anew.
  JointSelection::Part shownPart = JointSelection::LEFT_HAND;
  int shownJointNumber = 1;
};
