// Motion files are outside input: any text must load or fail with the loader's own
// exceptions, and every action it yields must play without crashing, reading outside
// its stores or searching for ever.

#include "motion/ActionTypeBase.h"
#include "motion/StateBasedActionSystem.h"
#include "runtime/world/WorldModel.h"
#include "tests/fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

constexpr std::size_t MAX_FILE = 6000;
constexpr int CYCLES_PER_ACTION = 60;

// One file per process, rewritten for every input.
const ScratchFile& File() {
  static const ScratchFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MAX_FILE) return 0;
  File().Write(data, size);

  WorldModel world(nullptr);
  StateBasedActionSystem system(world);
  try {
    system.LoadFile(File().Path().c_str());
  } catch (const std::exception&) {
    // A name loaded twice, a posture not loaded, a parameter without a value: the
    // player's construction ends there. What was loaded must still be safe to play.
  }

  int slot = 0;
  for (const auto& entry : system.actionIds) system.SetActionType(entry.first.c_str(), slot++);
  // One slot past the table and one bound to nothing loaded are refused.
  system.typeTable.push_back(static_cast<int>(system.actions.size()) + 3);
  for (int request = -1; request <= slot + 1; ++request) {
    system.SwitchToNewAction(SBAction(request, 0));
    for (int cycle = 0; cycle < CYCLES_PER_ACTION && system.IsActing(); ++cycle) {
      world.currentTime += 0.02f;
      // The joints wander a little every cycle, as measured ones do.
      for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
        const float angle = static_cast<float>((cycle * 7 + joint * 13) % 90 - 45);
        world.body.joints[static_cast<std::size_t>(joint)].SetJointAxis(Body::FIRST_AXIS, angle, 0.02f);
      }
      system.Act();
      system.commands.str("");
      if (cycle == CYCLES_PER_ACTION / 2) system.Stop();
    }
  }
  return 0;
}
