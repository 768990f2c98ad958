/*
 * Checks the state space read from a text file and the trainer that builds a value table over it.
 * Each record gives an id, min, max and step, from which State fills one joint dimension; the
 * dimensions are then initialised, explored and turned into joint angles. The first Train call
 * sizes the table as the product of the state counts, and later calls move to a state and write
 * its entry. Random walks are seeded with srand so that a failure can be repeated.
 */
#include "training/RLTrainer.h"

#include "player/Player.h"
#include "runtime/logging/Exception.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A dimension has (max - min) / step + 1 states: 20 / 5 + 1 = 5, 90 / 10 + 1 = 10, 90 / 15 + 1 = 7
// and 0 / 1 + 1 = 1. The full table therefore has 5 * 10 * 7 * 1 = 350 entries.
const char* const EXAMPLE = "0 -10 10 5 1 0 90 10 2 -45 45 15 3 0 0 1";

// The remainder is taken of the truncated offset, so the last comparison is what rejects
// fractions: with min 0 and step 5, a value of 10.5 truncates to 10 and passes the remainder test,
// but 10.5 is not 10.
bool OnGrid(const Joint& j) {
  const double offset = j.value - j.min;
  return j.value >= j.min && j.value <= j.max && static_cast<long long>(offset) % j.step == 0 &&
         offset == static_cast<double>(static_cast<long long>(offset));
}

}  // namespace

TEST(RLStateSpace, ExampleFileGivesItsStateCounts) {
  TempDir dir;
  const State state(dir.Write("test.txt", EXAMPLE));
  const int expected[] = {5, 10, 7, 1};
  for (int i = 0; i < State::DIMENSION_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], state.dimensions[i].GetStateCount());
  }
  EXPECT_EQ(-45, state.dimensions[2].min);
  EXPECT_EQ(15, state.dimensions[2].step);
}

TEST(RLStateSpace, RecordsAreFoundByIdAndADuplicateIdReadsItsFirstRecord) {
  TempDir dir;
  // Out of order, over several lines, id 1 given twice.
  const State state(dir.Write("test.txt", "3 0 0 1\n1 0 90 10\n1 5 6 1\n2 -45 45 15\n0 -10 10 5\n"));
  EXPECT_EQ(5, state.dimensions[0].GetStateCount());
  // The second record of id 1 would give min 5 and max 6.
  EXPECT_EQ(0, state.dimensions[1].min);
  EXPECT_EQ(90, state.dimensions[1].max);
  EXPECT_EQ(7, state.dimensions[2].GetStateCount());
  EXPECT_EQ(1, state.dimensions[3].GetStateCount());
}

TEST(RLStateSpace, JointStartsEmptyAndIndexesTheGrid) {
  Joint j;
  EXPECT_EQ(0, j.value);
  EXPECT_EQ(0, j.min);
  EXPECT_EQ(0, j.max);
  // A default of 1 and not 0 keeps step usable as a divisor, as in OnGrid.
  EXPECT_EQ(1, j.step);
  j.min = -10;
  j.max = 10;
  j.step = 5;
  j.value = 5;
  // The index counts steps from min, starting at 0: (5 + 10) / 5 = 3.
  EXPECT_EQ(3, j.GetStateIndex());
  EXPECT_EQ(2, j.GetShiftSize());
  EXPECT_EQ(20, j.GetIntervalLength());
}

TEST(RLStateSpace, BadFilesThrowNamingTheFileAndTheId) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file at all
    int badId;
  };
  // badId is the lowest id without a valid record, hence 0 when the file is missing or empty. The
  // last case has 2147483647 + 2147483648 + 1 = 4294967296 grid points, although its min and max
  // each fit an int.
  const Case cases[] = {
      {"missing file", nullptr, 0},
      {"empty file", "", 0},
      {"no record of id 3", "0 -10 10 5 1 0 90 10 2 -45 45 15", 3},
      {"record cut short", "0 -10 10 5 1 0 90 10 2 -45 45 15 3 0 0", 3},
      {"step 0", "0 -10 10 0 1 0 90 10 2 -45 45 15 3 0 0 1", 0},
      {"negative step", "0 -10 10 5 1 0 90 -10 2 -45 45 15 3 0 0 1", 1},
      {"max below min", "0 -10 10 5 1 0 90 10 2 45 -45 15 3 0 0 1", 2},
      // The search must not go on past a word: the numbers after it would be misread.
      {"word before the record", "0 -10 10 5 1 0 90 10 x 2 -45 45 15 3 0 0 1", 2},
      {"grid longer than an int", "0 -2147483648 2147483647 1 1 0 0 1 2 0 0 1 3 0 0 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = c.content != nullptr ? dir.Write("test.txt", c.content) : dir.Path() + "/test.txt";
    try {
      State state(file);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      const std::string text = e.what();
      EXPECT_NE(std::string::npos, text.find("test.txt")) << text;
      EXPECT_NE(std::string::npos, text.find("id " + std::to_string(c.badId))) << text;
    }
  }
}

TEST(RLStateSpace, ExplorationStaysOnTheGrid) {
  TempDir dir;
  State state(dir.Write("test.txt", EXAMPLE));
  std::srand(7);
  state.Initialize();
  // The grid is checked after every call, since a walk that left it could be back on it by the
  // end.
  for (int i = 0; i < 10000; ++i) {
    state.ExploreNextState();
    for (const Joint& j : state.dimensions) {
      ASSERT_TRUE(OnGrid(j)) << "call " << i << ": value " << j.value;
    }
  }
}

TEST(RLStateSpace, ExploringFromOffTheRangeEndsOnTheGrid) {
  // No move of one step from 0 reaches 5..7: the search would never end.
  Joint j;
  j.min = 5;
  j.max = 7;
  j.step = 1;
  j.ExploreNext();
  EXPECT_TRUE(OnGrid(j)) << j.value;
  // A single-state dimension keeps its value.
  Joint single;
  single.min = single.max = 3;
  single.Initialize();
  for (int i = 0; i < 100; ++i) single.ExploreNext();
  EXPECT_EQ(3, single.value);
}

TEST(RLStateSpace, JointAnglesMirrorTheFifthValue) {
  TempDir dir;
  // Each min equals its max, so Initialize has only one value to choose per dimension and the
  // angles are known.
  State state(dir.Write("test.txt", "0 1 1 1 1 2 2 1 2 3 3 1 3 4 4 1"));
  state.Initialize();
  // Entry 4 is read as well as kept: it is copied to entry 5 and negated into 6 and 7. The 9s show
  // that those three are overwritten.
  float out[8] = {0, 0, 0, 0, 0.5f, 9, 9, 9};
  state.GetJointAngles(out);
  const float expected[8] = {1, 2, 3, 4, 0.5f, 0.5f, -0.5f, -0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], out[i]) << i;
  EXPECT_EQ("1 2 3 4 ", state.GetString());
  EXPECT_FALSE(state.IsArrivedToGoal());
}

TEST(RLTrainer, FirstCallSizesAZeroTableAndLaterCallsVisitIt) {
  TempDir dir;
  Player player("Kestrelvane-Vendrik");
  RLTrainer trainer(player, dir.Write("test.txt", EXAMPLE));
  EXPECT_TRUE(trainer.values.empty());
  EXPECT_TRUE(trainer.Train());
  EXPECT_EQ(350u, trainer.values.size());
  EXPECT_EQ(5, trainer.a);
  EXPECT_EQ(10, trainer.b);
  EXPECT_EQ(7, trainer.c);
  EXPECT_EQ(1, trainer.d);
  for (double v : trainer.values) ASSERT_EQ(0.0, v);

  std::srand(11);
  for (int i = 0; i < 1000; ++i) {
    // Filling the table with 1 first means that a 0 at the index afterwards was written by this
    // very call.
    trainer.values.assign(trainer.values.size(), 1.0);
    ASSERT_TRUE(trainer.Train());
    ASSERT_FALSE(trainer.reset);
    const std::size_t index = trainer.TableIndex();
    ASSERT_LT(index, trainer.values.size());
    ASSERT_EQ(0.0, trainer.values[index]);
  }
  // The sizing call counts as a cycle too, so 1 + 1000.
  EXPECT_EQ(1001, trainer.cycle);
}

// A few wide ranges in the file must not make the trainer fill gigabytes: two
// dimensions of 4097 grid points already ask for more than the largest table.
TEST(RLTrainer, ATableBeyondTheLargestIsRefusedBeforeItIsAllocated) {
  TempDir dir;
  Player player("Kestrelvane-Vendrik");
  // This would need 4097 * 4097 = 16785409 entries.
  RLTrainer trainer(player, dir.Write("test.txt", "0 0 4096 1 1 0 4096 1 2 0 0 1 3 0 0 1"));
  try {
    trainer.Train();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("4097 x 4097 x 1 x 1")) << e.what();
  }
  EXPECT_TRUE(trainer.values.empty());
  // Size alone would also be 0 after an allocation that was cleared again; capacity 0 shows that
  // no storage is held.
  EXPECT_EQ(0u, trainer.values.capacity());
}

TEST(RLTrainer, ATableTooLargeToAddressThrowsInsteadOfWrapping) {
  TempDir dir;
  Player player("Kestrelvane-Vendrik");
  // Each count, 2147483647, still fits an int, but the product of the four is close to 2^124 and
  // would wrap in 64 bits.
  RLTrainer trainer(player, dir.Write("test.txt", "0 0 2147483646 1 1 0 2147483646 1 2 0 2147483646 1 3 0 2147483646 1"));
  EXPECT_THROW(trainer.Train(), Exception);
  EXPECT_TRUE(trainer.values.empty());
}
