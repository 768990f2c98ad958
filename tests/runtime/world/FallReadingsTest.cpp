/*
 * Checks the tally of recent fall states. Add appends a reading, Mark returns how many have been
 * added so far, and Since counts the fallen ones, states 1 to 4, among the readings after a mark,
 * looking back over twenty at most.
 */
#include "runtime/world/FallReadings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(FallReadings, CountsTheFallenAmongTheLastTwentyAfterTheMark) {
  const struct {
    const char* name;
    std::vector<int> states;  // oldest first
    // The number of earliest readings to leave out. With 25 readings and a mark of 22, only 3
    // count, though the window would reach back 20.
    std::uint64_t mark;
    std::uint64_t fallen;
    // Stays 0 when no reading is a fallen one.
    int mostRead;
  } cases[] = {
      {"none yet", {}, 0, 0, 0},
      {"upright throughout", std::vector<int>(30, 0), 0, 0, 0},
      {"every fourth on the back", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 5, 1},
      {"only the last twenty count", {2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, 0, 1, 4},
      {"nothing before the mark", {2, 2, 2, 2, 1, 1}, 4, 2, 1},
      {"a mark beyond the window", std::vector<int>(25, 3), 22, 3, 3},
      {"the state read most", {1, 2, 2, 1, 2, 0}, 0, 5, 2},
      {"a tie goes to the newer", {3, 4, 4, 3}, 0, 4, 3},
      {"states outside 1 to 4 are upright", {5, -1, 7, 1}, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FallReadings readings;
    for (const int state : c.states) readings.Add(state);
    EXPECT_EQ(c.states.size(), readings.Mark());
    const FallReadings::Tally tally = readings.Since(c.mark);
    EXPECT_EQ(c.fallen, tally.fallen);
    EXPECT_EQ(c.mostRead, tally.mostRead);
  }
}

TEST(FallReadings, ForgottenReadingsCountAsUprightAndMarksStayValid) {
  FallReadings readings;
  for (int n = 0; n < 8; ++n) readings.Add(1);
  const std::uint64_t mark = readings.Mark();
  // Forget clears the states but not the running count, so the mark of 8 stays usable: after one
  // more Add, counting from 0 or from 8 finds the same single reading.
  readings.Forget();
  EXPECT_EQ(mark, readings.Mark());
  EXPECT_EQ(0u, readings.Since(0).fallen);
  readings.Add(2);
  EXPECT_EQ(1u, readings.Since(0).fallen);
  EXPECT_EQ(1u, readings.Since(mark).fallen);
  EXPECT_EQ(2, readings.Since(mark).mostRead);
}
