#include "player/BasePlayer.h"

#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"
#include "runtime/world/WorldModelCore.h"

#include <fstream>
#include <iostream>
#include <vector>

#include <boost/program_options.hpp>

namespace po = boost::program_options;

namespace {

constexpr const char* FORMATIONS_FILE = "formations.conf";
constexpr const char* STATE_LIST_FILE = "Actions/data/datafiles.list";
constexpr const char* TRAJECTORY_LIST_FILE = "Actions/data/trajectory_datafiles.list";
constexpr const char* OPTIONS_FILE = "options.cfg";
// The formation and player index the player starts in, until the strategy sets its own.
constexpr FormationT START_FORMATION{2};
constexpr int START_PLAYER_IN_FORMATION = 1;
// The key of the ball-follower cost message: a back-quote and the digit one.
const char* const FOLLOWER_COST_KEY = "`1";
// The slot a trajectory added at run time is bound to.
constexpr int ADDED_TRAJECTORY_TYPE = 18;

enum class System { STATE_BASED, TRAJECTORY };

struct NameBinding {
  const char* name;
  System system;
  int type;
};

// The names the skills request, bound in this order. KickSideLeft takes slot 7 and
// KickSideRight slot 6: the kicks were recorded with the sides named the other way.
const NameBinding ACTION_NAMES[] = {
    {"reset", System::STATE_BASED, 0},   {"walk", System::STATE_BASED, 1},
    {"Walk", System::TRAJECTORY, 0},     {"TurnRight", System::TRAJECTORY, 1},
    {"UTurnRight", System::TRAJECTORY, 2}, {"SideRight", System::TRAJECTORY, 3},
    {"KickLeft", System::TRAJECTORY, 4}, {"KickRight", System::TRAJECTORY, 5},
    {"KickSideLeft", System::TRAJECTORY, 7}, {"KickSideRight", System::TRAJECTORY, 6},
    {"StandBack", System::TRAJECTORY, 8}, {"StandFront", System::TRAJECTORY, 9},
    {"Zero", System::TRAJECTORY, 10},    {"Idle", System::TRAJECTORY, 11},
    {"Bias", System::TRAJECTORY, 12},    {"Straight", System::TRAJECTORY, 13},
    {"Cross", System::TRAJECTORY, 14},   {"FallRight", System::TRAJECTORY, 15},
    {"FallLeft", System::TRAJECTORY, 16}, {"KickStart", System::TRAJECTORY, 17},
};

}  // namespace

BasePlayer::BasePlayer()
    : lastPlayMode(PLAY_MODE_UNKNOWN), formations(FORMATIONS_FILE, START_FORMATION, START_PLAYER_IN_FORMATION) {
  stateBasedSystem = new StateBasedActionSystem(WM());
  trajectorySystem = new TrajectoryActionSystem(WM());
  // The action manager owns each system from here on, also when a later step throws.
  RegisterActionSystem(stateBasedSystem);
  RegisterActionSystem(trajectorySystem);

  LoadFilesFromList(STATE_LIST_FILE);
  LoadFilesFromList(TRAJECTORY_LIST_FILE);

  // Build B logs nothing, so a run directory without its motion files would start
  // silently and never move; the names left unbound are said on standard error.
  std::vector<const char*> unbound;
  for (const NameBinding& binding : ACTION_NAMES) {
    const int system =
        binding.system == System::STATE_BASED ? SBAction::ST_SYSTEM_ID : TrajectoryAction::TRAJ_SYSTEM_ID;
    if (!SetActionType(binding.name, ActionTypeBase(binding.type, system, 1))) unbound.push_back(binding.name);
  }
  if (!unbound.empty()) {
    std::cerr << "Unbound action names:";
    for (const char* name : unbound) std::cerr << " " << name;
    std::cerr << std::endl;
  }

  auralMessages.emplace(FOLLOWER_COST_KEY, FOLLOWER_COST);
  LoadConfigFile(OPTIONS_FILE);
}

BasePlayer::~BasePlayer() { auralMessages.clear(); }

void BasePlayer::SetTeamName(const std::string& teamName) { WM().teamName = teamName; }

void BasePlayer::SetRuningMode(BaseAgent::RuningMode mode) { runingMode = mode; }

void BasePlayer::Think() {
  switch (runingMode) {
    case RUN_KICK_TEST:
      if (WM().PlayMode() != BEFORE_KICK_OFF) {
        RunTrajectoryOnce(TBActionType{5}, 75, true);  // KickRight
      } else {
        Beam(-11, 0, 0);
      }
      break;
    case RUN_WALK_TEST:
      // The gain is left as it is: whatever the last request set.
      SetAction(ActionTypeBase(0, TrajectoryAction::TRAJ_SYSTEM_ID, 1));  // Walk
      break;
    case RUN_IDLE:
      break;
    case RUN_PLAY:
    default:
      Play();
      break;
  }
}

void BasePlayer::LoadFilesFromList(const std::string& listFile) {
  std::ifstream in(listFile);
  if (!in) {
    Log.log(2, "Cannot open file: " + listFile);
    return;
  }
  for (std::string line; std::getline(in, line);) LoadActionFile(line);
}

void BasePlayer::LoadActionFile(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
  if (extension == "trj") {
    trajectorySystem->LoadTRJFile(fileName);
  } else if (extension == "jst") {
    trajectorySystem->LoadJSTFile(fileName);
  } else if (extension == "act" || extension == "st" || extension == "trans") {
    stateBasedSystem->LoadFile(fileName.c_str());
  } else {
    Log.log(2, "file type '" + extension + "' not supported" + fileName);
  }
}

void BasePlayer::LoadConfigFile(const std::string& fileName) {
  try {
    bool sync = false;
    po::options_description description("player Options");
    description.add_options()("sync-mode", po::value<bool>(&sync)->default_value(false)->implicit_value(true),
                              " run agent in sync mode with server");
    std::ifstream file(fileName);
    if (!file) return;
    po::variables_map values;
    po::store(po::parse_config_file(file, description, false), values);
    po::notify(values);
    // Only a file read without error decides.
    syncMode = sync;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "Player: Exception of unknown type in program options parsing!\n";
  }
}

void BasePlayer::AddAction(TrajectoryActionSystem::Trajectory& trajectory, unsigned rowCount) {
  trajectorySystem->AddTrj(trajectory, rowCount);
  // The type table only reaches slot 18 once 19 names are loaded; a trainer that
  // requested type 18 without it would play something else.
  if (!SetActionType(trajectory.name.c_str(),
                     ActionTypeBase(ADDED_TRAJECTORY_TYPE, TrajectoryAction::TRAJ_SYSTEM_ID, 1))) {
    throw Exception("Cannot bind " + trajectory.name + " to action type " + std::to_string(ADDED_TRAJECTORY_TYPE));
  }
}

bool BasePlayer::UpdateAction(const std::string& name, rcss::net::ISocketStream& stream) {
  return trajectorySystem->UpdateTrjFromStream(name, stream);
}
