/*
 * Measures a WorldModelCore on one recorded vision message, first for the complete handling of the
 * message and then for the position update alone. Both benchmarks work on the same static model,
 * which PreparedModel sets up again at the start of each run without building a new one. The
 * second benchmark must handle the message once before its loop, because the update works on the
 * sightings this leaves in the model. Allocations are summed from counter differences taken around
 * the measured call only.
 */
#include "runtime/world/WorldModelCore.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A recorded vision message of a left-team robot at (-3, 0): four landmarks for a
// three-landmark fix, the ball, a team-mate and an opponent with all five limbs, its own
// arms, field lines and a heard message.
const std::string VISION_MESSAGE =
    "(time (now 59.74))(GS (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))(hear Kestrelvane-Vendrik 0.00 4"
    "5.00 `1245)(GYR (n torso) (rt 0.00 0.00 0.00))(ACC (n torso) (a 0.00 0.00 9.81))(HJ (n hj1) (ax "
    "0.00))(HJ (n hj2) (ax 0.00))(See (P (team Kestrelvane-Vendrik) (id 2) (head (pol 2.12 45.19 0.19"
    ")) (rlowerarm (pol 2.02 40.98 -1.90)) (llowerarm (pol 2.22 41.55 -1.67)) (rfoot (pol 2.13 44.37 "
    "-14.36)) (lfoot (pol 2.23 44.44 -13.51))) (G2R (pol 12.06 -4.95 1.42)) (G1R (pol 12.04 4.87 1.44"
    ")) (F1R (pol 13.45 26.42 -2.49)) (F2R (pol 13.42 -26.74 -2.33)) (B (pol 3.04 -0.10 -9.16)) (P (t"
    "eam Rival) (id 1) (head (pol 4.53 -6.44 -0.10)) (rlowerarm (pol 4.37 -5.23 -0.98)) (llowerarm (p"
    "ol 4.40 -7.71 -1.00)) (rfoot (pol 4.52 -5.72 -6.88)) (lfoot (pol 4.54 -7.23 -6.66))) (P (team Ke"
    "strelvane-Vendrik) (id 1) (rlowerarm (pol 0.18 -36.76 -21.63)) (llowerarm (pol 0.18 35.25 -21.98"
    "))) (L (pol 6.01 59.98 -5.01) (pol 6.01 -59.99 -5.14)) (L (pol 13.41 -26.41 -2.06) (pol 13.40 26"
    ".58 -2.19)) (L (pol 13.40 26.37 -2.16) (pol 6.95 60.05 -4.63)) (L (pol 13.43 -26.23 -2.19) (pol "
    "6.95 -60.35 -4.52)) (L (pol 10.41 10.98 -2.86) (pol 10.41 -10.72 -2.98)) (L (pol 10.40 10.81 -2."
    "96) (pol 12.18 9.36 -2.61)) (L (pol 10.39 -10.90 -2.98) (pol 12.15 -9.25 -2.45)) (L (pol 5.02 -0"
    ".13 -6.40) (pol 4.79 14.30 -6.40)) (L (pol 4.79 14.18 -6.46) (pol 4.12 27.82 -7.58)) (L (pol 4.1"
    "1 27.65 -7.38) (pol 3.09 38.73 -9.97)) (L (pol 3.10 38.36 -9.82) (pol 1.89 40.21 -16.35)) (L (po"
    "l 1.89 40.45 -16.33) (pol 1.13 -0.36 -28.03)) (L (pol 1.13 0.12 -28.17) (pol 1.89 -40.41 -16.71)"
    ") (L (pol 1.89 -40.48 -16.59) (pol 3.09 -38.52 -10.04)) (L (pol 3.09 -38.61 -9.89) (pol 4.12 -27"
    ".84 -7.58)) (L (pol 4.12 -27.68 -7.42) (pol 4.79 -14.30 -6.53)) (L (pol 4.79 -14.34 -6.26) (pol "
    "5.03 0.12 -6.08)))(HJ (n raj1) (ax -0.00))(HJ (n raj2) (ax -0.00))(HJ (n raj3) (ax -0.00))(HJ (n"
    " raj4) (ax 0.00))(HJ (n laj1) (ax -0.00))(HJ (n laj2) (ax 0.00))(HJ (n laj3) (ax -0.00))(HJ (n l"
    "aj4) (ax 0.00))(HJ (n rlj1) (ax -0.00))(HJ (n rlj2) (ax 0.00))(HJ (n rlj3) (ax 0.00))(HJ (n rlj4"
    ") (ax 0.00))(HJ (n rlj5) (ax 0.00))(FRP (n rf) (c 0.00 -0.01 -0.01) (f -0.00 0.00 22.60))(HJ (n "
    "rlj6) (ax 0.00))(HJ (n llj1) (ax -0.00))(HJ (n llj2) (ax -0.00))(HJ (n llj3) (ax 0.00))(HJ (n ll"
    "j4) (ax 0.00))(HJ (n llj5) (ax 0.00))(FRP (n lf) (c 0.00 -0.01 -0.01) (f 0.00 0.00 22.60))(HJ (n"
    " llj6) (ax -0.00))";

// Hands out the one shared model; the caller does not own it. The function-local static is built
// on the first call, so later calls, from either benchmark, get the model with the state that
// earlier runs left in it.
WorldModelCore* PreparedModel() {
  static WorldModelCore model(nullptr);
  // Must be spelled as in the message's team items, where this name stands beside the other team,
  // Rival.
  model.teamName = "Kestrelvane-Vendrik";
  // The vision message's own GS part carries no unum or team, so the number and side are given
  // here beforehand.
  model.HandlePerception("(GS (unum 1) (team left))");
  return &model;
}

// One message as the perception thread handles it: parse, apply, localise.
void BM_WorldModel_HandlePerception(benchmark::State& state) {
  WorldModelCore& wm = *PreparedModel();
  std::size_t allocations = 0;
  for (auto _ : state) {
    // Set before the counter is read, so it stays out of the allocation count. The message says
    // 59.74, which makes each pass a step of 0.02 seconds.
    wm.currentTime = 59.72f;  // so that the message's time advances every time
    const std::size_t before = allocation_counter::count.load();
    benchmark::DoNotOptimize(wm.HandlePerception(VISION_MESSAGE));
    // Only the handling lies between the two readings, so the preparation of the model is not
    // counted.
    allocations += allocation_counter::count.load() - before;
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WorldModel_HandlePerception)->Name("BM_WorldModel/handle_vision_message");

// Self-localisation and the placing of ball and players alone, on that message's sightings.
void BM_WorldModel_UpdateGlobalPositions(benchmark::State& state) {
  WorldModelCore& wm = *PreparedModel();
  wm.currentTime = 59.72f;
  // Runs once, outside the timed loop, so that parsing is not part of this measurement.
  wm.HandlePerception(VISION_MESSAGE);
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = allocation_counter::count.load();
    // Nothing is reset between passes: each update takes the same sightings but starts from the
    // model as the previous update left it.
    wm.UpdateGlobalPositions();
    allocations += allocation_counter::count.load() - before;
    benchmark::DoNotOptimize(wm.ball.globalPosition);
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WorldModel_UpdateGlobalPositions)->Name("BM_WorldModel/localise_and_place_objects");

}  // namespace
