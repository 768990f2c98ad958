/*
 * Checks the arithmetic on the integration state, which treats threshold apart from x and v: the
 * operators return it as 0, assignment keeps the target's own, and copy construction carries it
 * over.
 */
#include "training/StateVariables.h"

#include <gtest/gtest.h>

namespace {

void ExpectState(const StateVariables& s, float x, float v, float threshold) {
  EXPECT_EQ(x, s.x);
  EXPECT_EQ(v, s.v);
  EXPECT_EQ(threshold, s.threshold);
}

}  // namespace

TEST(StateVariables, ArithmeticWorksOnXAndVAndGivesThresholdZero) {
  const StateVariables a(6, -4, 0.5f);
  const StateVariables b(2, 1, 0.25f);
  struct Case {
    const char* name;
    StateVariables result;
    float x, v;
  };
  // The last case expects zeros where plain float division would give infinities.
  const Case cases[] = {
      {"a + b", a + b, 8, -3},
      {"a - b", a - b, 4, -5},
      {"a * 0.5", a * 0.5f, 3, -2},
      {"a / 2", a / 2, 3, -2},
      {"a / 0 is all zero", a / 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectState(c.result, c.x, c.v, 0);
  }
}

TEST(StateVariables, AssignmentCopiesXAndVAndKeepsTheTargetsThreshold) {
  StateVariables target(1, 2, 0.75f);
  // The result is built from what the assignment returns, so it must hold the target's 0.75 and
  // not the 9 from the right.
  const StateVariables result = (target = StateVariables(5, 6, 9));
  ExpectState(target, 5, 6, 0.75f);
  ExpectState(result, 5, 6, 0.75f);

  const StateVariables copy(target);  // construction copies all three
  ExpectState(copy, 5, 6, 0.75f);
}
