#include "motion/TrajectoryActionSystem.h"

#include "runtime/world/WorldModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

/// A player holding one continuous leg trajectory of the size the external optimiser
/// sends (500 rows of six leg-pitch angles, degrees), bound to slot 0, with a standing
/// body measured.
struct Playing {
  explicit Playing(unsigned rows) : world(nullptr), player(world) {
    for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
      world.body.joints[static_cast<std::size_t>(joint)].SetJointAxis(Body::FIRST_AXIS, 3.0f * joint, 0);
    }
    TrajectoryActionSystem::Trajectory walk;
    walk.name = "Walk";
    walk.continuous = true;
    player.AddTrj(walk, rows);
    std::ostringstream numbers;
    for (unsigned row = 0; row < rows; ++row) {
      const double phase = 2 * M_PI * row / rows;
      numbers << 20 * std::sin(phase) << ' ' << -20 * std::sin(phase) << ' ' << -40 * std::cos(phase)
              << ' ' << -40 * std::cos(phase) << ' ' << 15 * std::sin(phase) << ' '
              << -15 * std::sin(phase) << '\n';
    }
    std::istringstream stream(numbers.str());
    player.UpdateTrjFromStream("Walk", stream);
    player.SetActionType("Walk", 0);
    TrajectoryAction::gain = 40;
  }

  WorldModel world;
  TrajectoryActionSystem player;
};

// One control cycle of a playing walk, as the action manager runs it: Act, then take
// and empty the command text.
void BM_TrajectoryAct(benchmark::State& state) {
  Playing playing(static_cast<unsigned>(state.range(0)));
  TrajectoryActionSystem& player = playing.player;
  player.SwitchToNewAction(ActionTypeBase(0, TrajectoryAction::TRAJ_SYSTEM_ID, 1));
  for (int warm = 0; warm < 50; ++warm) {
    player.Act();
    player.commands.str("");
  }
  for (auto _ : state) {
    player.Act();
    std::string text = player.commands.str();
    benchmark::DoNotOptimize(text);
    player.commands.str("");
  }
}
BENCHMARK(BM_TrajectoryAct)->Arg(500)->ArgName("rows");

// Starting a continuous trajectory searches every row for the one nearest the body.
void BM_TrajectoryStartNearestRow(benchmark::State& state) {
  Playing playing(static_cast<unsigned>(state.range(0)));
  TrajectoryActionSystem& player = playing.player;
  for (auto _ : state) {
    player.StartActing(TrajectoryActionSystem::Action{0, 40, true});
    benchmark::DoNotOptimize(player.IsActing());
  }
}
BENCHMARK(BM_TrajectoryStartNearestRow)->Arg(500)->Arg(5000)->ArgName("rows");

}  // namespace
