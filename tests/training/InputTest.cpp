/*
 * Checks that an input's value is its source's output, passed through the transformation and
 * multiplied by the weight. The source is a generator with a fixed output that a test can change,
 * so each expected value follows from simple arithmetic.
 */
#include "training/Input.h"

#include "tests/support/FixedOutputGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr auto POSITIVE = Input::Transformation::RECTIFIED_POSITIVE;
constexpr auto NEGATIVE = Input::Transformation::RECTIFIED_NEGATIVE;
constexpr auto LINEAR = Input::Transformation::LINEAR;
// None of the three values above, to reach the case where no transformation matches.
const auto UNKNOWN = static_cast<Input::Transformation>(7);

}  // namespace

TEST(Input, ValueReadsTheSourceThroughItsTransformation) {
  struct Case {
    const char* name;
    Input::Transformation transformation;
    float output;
    float expected;
  };
  // With weight 3, the negative part of -2 is +2 and gives 6: the rectified value is positive
  // before the weight applies.
  const Case cases[] = {
      {"positive part of +2", POSITIVE, 2, 6},
      {"positive part of -2", POSITIVE, -2, 0},
      {"negative part of +2", NEGATIVE, 2, 0},
      {"negative part of -2", NEGATIVE, -2, 6},
      {"linear +2", LINEAR, 2, 6},
      {"linear -2", LINEAR, -2, -6},
      {"unknown value, +2", UNKNOWN, 2, 0},
      {"unknown value, -2", UNKNOWN, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedOutputGenerator source(c.output);
    EXPECT_EQ(c.expected, Input(source, 3, c.transformation).Value());
  }
}

TEST(Input, NanOutputPassesTheRectificationsButNotAnUnknownTransformation) {
  FixedOutputGenerator source(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(Input(source, 3, POSITIVE).Value()));
  EXPECT_TRUE(std::isnan(Input(source, 3, NEGATIVE).Value()));
  EXPECT_TRUE(std::isnan(Input(source, 3, LINEAR).Value()));
  // Zero times NaN would still be NaN, so this 0 cannot come from multiplying the output by zero.
  EXPECT_EQ(0, Input(source, 3, UNKNOWN).Value());
}

TEST(Input, ReadsTheSourcesCurrentOutputEachTime) {
  FixedOutputGenerator source(1);
  FixedOutputGenerator other(-4);
  Input input(source, 0.5f, LINEAR);
  // Changed after the input was built: 0.5 * 3 = 1.5, where a value kept from construction would
  // give 0.5.
  source.Set(3);
  EXPECT_EQ(1.5f, input.Value());
  input.SetParams(other, 2, NEGATIVE);
  // The negative part of -4 is 4, times 2 is 8. Source, weight and transformation must all have
  // been replaced to get this.
  EXPECT_EQ(8, input.Value());
}
