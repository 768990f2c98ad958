/*
 * Checks how an oscillator combines its two neurons: the output is their difference, an added
 * input is split between them by sign, and its id determines theirs.
 */
#include "training/Oscillator.h"

#include "tests/support/FixedOutputGenerator.h"

#include <gtest/gtest.h>

namespace {

constexpr float PARAMS[5] = {0.025f, 0.3f, 2.5f, 1.0f, 1.0f};

}  // namespace

TEST(Oscillator, OutputIsFirstMinusSecondAndCanBeNegative) {
  Oscillator oscillator;
  // With threshold 0 each neuron puts out its own x, so the result is 0.25 - 1.0 = -0.75.
  oscillator.first.SetAllParams(PARAMS, 0.25f, 0, 0);
  oscillator.second.SetAllParams(PARAMS, 1.0f, 0, 0);
  EXPECT_EQ(-0.75f, oscillator.Output());
}

TEST(Oscillator, AddInputGivesFirstThePositivePartAndSecondTheNegativePart) {
  FixedOutputGenerator source(-2);
  Oscillator oscillator;
  oscillator.AddInput(source, 3, Input::Transformation::LINEAR);  // the transformation is not used
  ASSERT_EQ(1u, oscillator.first.inputs.size());
  ASSERT_EQ(1u, oscillator.second.inputs.size());
  EXPECT_TRUE(oscillator.inputs.empty());
  // The weighted input is -2 * 3 = -6; second receives the negative part as a positive 6.
  EXPECT_EQ(0, oscillator.first.inputs[0].Value());
  EXPECT_EQ(6, oscillator.second.inputs[0].Value());
}

TEST(Oscillator, SetIdNumbersItsNeurons) {
  Oscillator oscillator;
  oscillator.SetID(4);
  EXPECT_EQ(4, oscillator.ID());
  // The neurons take 2 * id and 2 * id + 1.
  EXPECT_EQ(8, oscillator.first.ID());
  EXPECT_EQ(9, oscillator.second.ID());
}
