// Trajectory files and the optimiser's stream are outside input: any text must load or
// be refused, and whatever loads must play forward and backward without crashing or
// reading outside the store, and end within a bounded number of cycles once stopped.

#include "motion/ActionTypeBase.h"
#include "motion/TrajectoryActionSystem.h"
#include "runtime/logging/Exception.h"
#include "runtime/world/WorldModel.h"
#include "tests/fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MAX_FILE = 6000;
constexpr int CYCLES_PER_REQUEST = 40;
// A stopped continuous trajectory fades by 1 per cycle from at most gain 100 to 10.
constexpr int CYCLES_TO_END = 120;

// Two files per process, rewritten for every input.
void Write(const ScratchFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

void Cycle(WorldModel& world, TrajectoryActionSystem& system, int cycle) {
  // The joints wander a little every cycle, as measured ones do; now and then one is
  // not reported yet.
  for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
    const float angle = static_cast<float>((cycle * 7 + joint * 13) % 90 - 45);
    world.body.joints[static_cast<std::size_t>(joint)].axes[Body::FIRST_AXIS].angle =
        (cycle + joint) % 17 == 0 ? UnknownAngle : angle;
  }
  system.Act();
  system.commands.str("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MAX_FILE) return 0;
  static const ScratchFile trjFile;
  static const ScratchFile jstFile;
  const std::string& trjPath = trjFile.Path();
  const std::string& jstPath = jstFile.Path();
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The whole text as a trajectory; from its second line on as a posture, so that most
  // inputs give two trajectories to switch between.
  const std::size_t lineEnd = text.find('\n');
  Write(trjFile, text);
  Write(jstFile, lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1));

  WorldModel world(nullptr);
  TrajectoryActionSystem system(world);
  for (int jst : {0, 1}) {
    try {
      if (jst) {
        system.LoadJSTFile(jstPath);
      } else {
        system.LoadTRJFile(trjPath);
      }
    } catch (const std::exception&) {
      // A name loaded twice: the player's construction would end here.
    }
  }

  std::vector<std::string> names;
  for (const auto& entry : system.actionIds) names.push_back(entry.first);
  for (const std::string& name : names) {
    std::istringstream stream(text);
    try {
      system.UpdateTrjFromStream(name, stream);
    } catch (const Exception&) {
      // A number no angle can be: the trainer would end here, the trajectory unchanged.
    }
  }

  int slot = 0;
  for (const std::string& name : names) system.SetActionType(name.c_str(), slot++);
  const double gain = size > 0 ? data[0] % 101 : 40;
  int cycle = 0;
  for (int forward : {1, 0}) {
    // Each request arrives while the one before plays: the unbound slots -1 and one
    // past the table are refused, the others wait for the running one to end or fade.
    for (int request = -1; request <= slot; ++request) {
      TrajectoryAction::gain = gain;
      system.SwitchToNewAction(TrajectoryAction(request, 1, forward));
      for (int n = 0; n < CYCLES_PER_REQUEST; ++n) {
        Cycle(world, system, cycle++);
        system.CompareState({}, system.PlayingRequest());
        system.IsInState(static_cast<unsigned>(n), 1.0f);
      }
    }
    // Stopped every cycle, a pending trajectory that starts ends at once too.
    for (int n = 0; n < CYCLES_TO_END && system.IsActing(); ++n) {
      system.Stop();
      Cycle(world, system, cycle++);
    }
    if (system.IsActing()) std::abort();
  }
  return 0;
}
