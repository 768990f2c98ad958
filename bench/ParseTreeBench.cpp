/*
 * Times how fast one long recorded message is parsed into a ParseTree and counts the heap
 * allocations this takes. The message string is built once, during static initialisation, so its
 * own storage stays out of the count. Each pass makes a new tree, parses from position 0 and drops
 * the tree again, while the replaced operator new from AllocationCounter.h keeps the running total
 * that is read on both sides of the parse.
 */
#include "runtime/link/ParseTree.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A recorded vision message with two other robots, field lines and a heard message:
// the largest kind of perception the parser meets in a game.
const std::string VISION_MESSAGE =
    "(time (now 59.74))"
    "(GS (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))"
    "(hear Kestrelvane-Vendrik 0.00 45.00 `1245)"
    "(GYR (n torso) (rt 0.00 0.00 0.00))"
    "(ACC (n torso) (a 0.00 0.00 9.81))"
    "(HJ (n hj1) (ax 0.00))"
    "(HJ (n hj2) (ax 0.00))"
    "(See (P (team Kestrelvane-Vendrik) (id 2) (head (pol 2.12 45.19 0.19)) (rlowerarm (pol 2.02 40.98 -1"
    ".90)) (llowerarm (pol 2.22 41.55 -1.67)) (rfoot (pol 2.13 44.37 -14.36)) (lfoot (pol 2.23 44.44 -13."
    "51))) (G2R (pol 12.06 -4.95 1.42)) (G1R (pol 12.04 4.87 1.44)) (F1R (pol 13.45 26.42 -2.49)) (F2R (p"
    "ol 13.42 -26.74 -2.33)) (B (pol 3.04 -0.10 -9.16)) (P (team Rival) (id 1) (head (pol 4.53 -6.44 -0.1"
    "0)) (rlowerarm (pol 4.37 -5.23 -0.98)) (llowerarm (pol 4.40 -7.71 -1.00)) (rfoot (pol 4.52 -5.72 -6."
    "88)) (lfoot (pol 4.54 -7.23 -6.66))) (P (team Kestrelvane-Vendrik) (id 1) (rlowerarm (pol 0.18 -36.7"
    "6 -21.63)) (llowerarm (pol 0.18 35.25 -21.98))) (L (pol 6.01 59.98 -5.01) (pol 6.01 -59.99 -5.14)) ("
    "L (pol 13.41 -26.41 -2.06) (pol 13.40 26.58 -2.19)) (L (pol 13.40 26.37 -2.16) (pol 6.95 60.05 -4.63"
    ")) (L (pol 13.43 -26.23 -2.19) (pol 6.95 -60.35 -4.52)) (L (pol 10.41 10.98 -2.86) (pol 10.41 -10.72"
    " -2.98)) (L (pol 10.40 10.81 -2.96) (pol 12.18 9.36 -2.61)) (L (pol 10.39 -10.90 -2.98) (pol 12.15 -"
    "9.25 -2.45)) (L (pol 5.02 -0.13 -6.40) (pol 4.79 14.30 -6.40)) (L (pol 4.79 14.18 -6.46) (pol 4.12 2"
    "7.82 -7.58)) (L (pol 4.11 27.65 -7.38) (pol 3.09 38.73 -9.97)) (L (pol 3.10 38.36 -9.82) (pol 1.89 4"
    "0.21 -16.35)) (L (pol 1.89 40.45 -16.33) (pol 1.13 -0.36 -28.03)) (L (pol 1.13 0.12 -28.17) (pol 1.8"
    "9 -40.41 -16.71)) (L (pol 1.89 -40.48 -16.59) (pol 3.09 -38.52 -10.04)) (L (pol 3.09 -38.61 -9.89) ("
    "pol 4.12 -27.84 -7.58)) (L (pol 4.12 -27.68 -7.42) (pol 4.79 -14.30 -6.53)) (L (pol 4.79 -14.34 -6.2"
    "6) (pol 5.03 0.12 -6.08)))"
    "(HJ (n raj1) (ax -0.00))"
    "(HJ (n raj2) (ax -0.00))"
    "(HJ (n raj3) (ax -0.00))"
    "(HJ (n raj4) (ax 0.00))"
    "(HJ (n laj1) (ax -0.00))"
    "(HJ (n laj2) (ax 0.00))"
    "(HJ (n laj3) (ax -0.00))"
    "(HJ (n laj4) (ax 0.00))"
    "(HJ (n rlj1) (ax -0.00))"
    "(HJ (n rlj2) (ax 0.00))"
    "(HJ (n rlj3) (ax 0.00))"
    "(HJ (n rlj4) (ax 0.00))"
    "(HJ (n rlj5) (ax 0.00))"
    "(FRP (n rf) (c 0.00 -0.01 -0.01) (f -0.00 0.00 22.60))"
    "(HJ (n rlj6) (ax 0.00))"
    "(HJ (n llj1) (ax -0.00))"
    "(HJ (n llj2) (ax -0.00))"
    "(HJ (n llj3) (ax 0.00))"
    "(HJ (n llj4) (ax 0.00))"
    "(HJ (n llj5) (ax 0.00))"
    "(FRP (n lf) (c 0.00 -0.01 -0.01) (f 0.00 0.00 22.60))"
    "(HJ (n llj6) (ax -0.00))";

// The tree is local to the loop body, so each pass starts from an empty one; a reused tree could
// keep storage from the pass before and hide allocations. Its destructor also runs inside the
// timed loop, so the time covers building and freeing.
void BM_ParseTree_Parse(benchmark::State& state) {
  std::size_t allocations = 0;
  for (auto _ : state) {
    // Read before the tree is constructed, so that whatever its constructor allocates is counted
    // too.
    const std::size_t before = allocation_counter::count.load();
    ParseTree tree;
    unsigned position = 0;
    tree.Parse(VISION_MESSAGE, position);
    // Marks the result as used, so the optimiser cannot discard the parse.
    benchmark::DoNotOptimize(tree.items.data());
    // Adds this pass's difference: 1000 before and 1040 after adds 40. Freeing never lowers the
    // counter.
    allocations += allocation_counter::count.load() - before;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * VISION_MESSAGE.size()));
  // kAvgIterations divides the sum by the number of passes: 40000 allocations over 1000 passes are
  // reported as 40.
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParseTree_Parse)->Name("BM_ParseTree/vision_with_players_and_hear");

}  // namespace
