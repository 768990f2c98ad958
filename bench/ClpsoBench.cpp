#include "training/CLPSO.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

// Asks and tells as the gait trainer does (40 particles, box [-1, 1]^19), with a cheap
// fitness so that the optimiser's own work is what is timed; includes the iterations
// prepared on the way.
void BM_AskAndTell(benchmark::State& state) {
  unsigned short seed[3] = {1, 2, 3};
  seed48(seed);
  srandom(1);
  float lower[CLPSO::DIMENSIONS], upper[CLPSO::DIMENSIONS];
  for (int d = 0; d < CLPSO::DIMENSIONS; ++d) lower[d] = -1, upper[d] = 1;
  CLPSO swarm(7, 40, 1 << 30, std::cout);
  swarm.Initialize(lower, upper, lower, upper);

  const std::size_t before = allocation_counter::count.load();
  for (auto _ : state) {
    const float* x = swarm.GetNextValidParticle();
    float fitness = 0;
    for (int d = 0; d < CLPSO::DIMENSIONS; ++d) fitness -= x[d] * x[d];
    swarm.SetFitness(fitness);
    benchmark::DoNotOptimize(fitness);
  }
  const std::size_t allocations = allocation_counter::count.load() - before;
  state.counters["allocations_per_candidate"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AskAndTell);

}  // namespace
