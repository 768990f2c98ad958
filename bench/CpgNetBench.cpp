#include "training/CPGNet.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The network as the gait trainer sets it up for one trial: equal neurons, oscillator
// couplings of 2.0, and twelve candidate couplings each written to two matrix entries.
void SetUpLikeTheTrainer(CPGNet& net) {
  float np[CPGNet::NEURON_COUNT][Neuron::PARAM_COUNT];
  float op[CPGNet::OSCILLATOR_COUNT][2];
  float matrix[CPGNet::NEURON_COUNT][CPGNet::NEURON_COUNT] = {};
  const float neuron[Neuron::PARAM_COUNT] = {0.025f, 0.3f, 2.5f, 1.0f, 1.0f};
  for (auto& row : np) std::memcpy(row, neuron, sizeof row);
  for (auto& row : op) row[0] = row[1] = 2.0f;
  const int toFirst[3] = {0, 6, 10};
  const int toOther[3] = {2, 4, 8};
  for (int value = 0; value < 12; ++value) {
    const int group = value / 4, a = (value / 2) % 2, b = value % 2;
    const float weight = 0.15f * static_cast<float>(value - 6);
    matrix[2 + a][toFirst[group] + b] = weight;
    matrix[a][toOther[group] + b] = weight;
  }
  net.SetParameters(np, op, matrix);
  net.oscillators[0].first.SetInitValues(0.1f, 0);
}

// One control cycle's network step with the trainer's couplings and feedback.
void BM_GetNewOutputs(benchmark::State& state) {
  CPGNet net;
  SetUpLikeTheTrainer(net);
  const float feedback[CPGNet::FEEDBACK_COUNT] = {0.05f, 0.05f, -0.05f, 0.05f, 0.02f, 0.01f,
                                                  0.02f, 0.01f, -0.03f, 0.01f, 0.03f, -0.01f};
  float out[CPGNet::OSCILLATOR_COUNT];
  for (int t = 0; t < 1000; ++t) net.GetNewOutputs(out, feedback);  // past the start-up swing

  const std::size_t before = allocation_counter::count.load();
  for (auto _ : state) {
    net.GetNewOutputs(out, feedback);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  const std::size_t allocations = allocation_counter::count.load() - before;
  state.counters["allocations_per_step"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GetNewOutputs);

}  // namespace
