#include "motion/StateBasedActionSystem.h"

#include "AllocationCounter.h"

#include "motion/ActionTypeBase.h"
#include "runtime/body/NaoBot.h"
#include "runtime/world/WorldModel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A system playing one step that drives all 22 joints (without end, so the step is
// held by its long pause), with a standing body measured: the largest step a motion
// file can give.
struct Playing {
  Playing() : world(nullptr), system(world) {
    std::string text = "(State (name A)) (State (name B)) (Transition (From A) (To B) (Step (name all)";
    for (const char* joint : NaoBot::JointName) text += std::string(" (") + joint + " (rates 1) (target 999))";
    text += " (TIME_DELAY 1000000)))";
    text += " (Action (name Drive) (Acting (state (name A)) (state (name B))))";
    char path[] = "/tmp/vendrik-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    close(fd);
    system.LoadFile(path);
    std::remove(path);
    system.SetActionType("Drive", 0);
    for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
      world.body.joints[static_cast<std::size_t>(joint)].SetJointAxis(Body::FIRST_AXIS, 3.0f * joint, 0);
    }
  }

  WorldModel world;
  StateBasedActionSystem system;
};

// One control cycle, as the action manager runs it: Act, then take and empty the
// command text.
void BM_StateBasedAct(benchmark::State& state) {
  Playing playing;
  StateBasedActionSystem& system = playing.system;
  system.SwitchToNewAction(SBAction(0, SBAction::ST_SYSTEM_ID));
  for (int warm = 0; warm < 50; ++warm) {
    system.Act();
    system.commands.str("");
  }
  const std::size_t allocationsBefore = allocation_counter::count;
  for (auto _ : state) {
    system.Act();
    std::string text = system.commands.str();
    benchmark::DoNotOptimize(text);
    system.commands.str("");
  }
  state.counters["allocations/cycle"] = benchmark::Counter(
      static_cast<double>(allocation_counter::count - allocationsBefore) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StateBasedAct);

}  // namespace
