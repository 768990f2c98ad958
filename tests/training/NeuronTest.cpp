/*
 * Checks a single neuron on its own: its four-stage integration step, its output and its starting
 * values. A step takes two calls in a fixed order, PreUpdate filling k1 to k4 from the current
 * state and UpdateState then moving the state, so the first test looks at the stages between the
 * two. The expected numbers come from a separate double precision step, matched within 1e-6, while
 * values that need no integration are compared exactly.
 */
#include "training/Neuron.h"

#include "tests/support/FixedOutputGenerator.h"
#include "tests/support/ReferenceNeuronStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The trainer's neuron: TR, TA, B, Q, S.
constexpr float PARAMS[5] = {0.025f, 0.3f, 2.5f, 1.0f, 1.0f};

}  // namespace

TEST(Neuron, OneStepMatchesADoublePrecisionRungeKuttaGillStep) {
  struct Case {
    const char* name;
    float x0, v0, threshold;
    float sourceOutput;  // one LINEAR input of weight 2, 0 for none
    float feedback;
  };
  const Case cases[] = {
      {"at rest, no input", 0, 0, 0, 0, 0},
      // Only the first stage reads the output with the neuron's own threshold.
      {"with threshold, input and feedback", 0.8f, 0.1f, 0.5f, 0.3f, -0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedOutputGenerator source(c.sourceOutput);
    Neuron neuron;
    neuron.SetAllParams(PARAMS, c.x0, c.v0, c.threshold);
    // A source of 0 adds no input at all, so the first case covers an empty input list. The
    // reference takes the sum already weighted, 2 * 0.3 = 0.6 in the second case.
    if (c.sourceOutput != 0) neuron.AddInput(source, 2, Input::Transformation::LINEAR);

    neuron.PreUpdate(0.01f, c.feedback);
    const double params[5] = {PARAMS[0], PARAMS[1], PARAMS[2], PARAMS[3], PARAMS[4]};
    const ReferenceNeuronStep reference(params, c.x0, c.v0, c.threshold, 2.0 * c.sourceOutput,
                                        c.feedback, 0.01f);
    // Pointers in stage order let one loop match k1 to k4 with rows 0 to 3 of the reference.
    const StateVariables* stages[4] = {&neuron.k1, &neuron.k2, &neuron.k3, &neuron.k4};
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(s + 1);
      EXPECT_NEAR(reference.k[s][0], stages[s]->x, 1e-6);
      EXPECT_NEAR(reference.k[s][1], stages[s]->v, 1e-6);
    }
    EXPECT_EQ(c.x0, neuron.state.x) << "PreUpdate must not move the state";

    neuron.UpdateState();
    EXPECT_NEAR(reference.x, neuron.state.x, 1e-6);
    EXPECT_NEAR(reference.v, neuron.state.v, 1e-6);
    EXPECT_EQ(c.threshold, neuron.state.threshold);
  }
}

// With no input, feedback or threshold, x must still rise from 0. Each stage is checked by itself,
// since a wrong sign in one could vanish in the combined step.
TEST(Neuron, AtRestEveryStageRaisesX) {
  Neuron neuron;
  neuron.SetAllParams(PARAMS, 0, 0, 0);
  neuron.PreUpdate(0.01f, 0);
  for (const StateVariables* k : {&neuron.k1, &neuron.k2, &neuron.k3, &neuron.k4}) {
    EXPECT_GT(k->x, 0);
  }
  neuron.UpdateState();
  EXPECT_GT(neuron.state.x, 0);
}

TEST(Neuron, OutputIsTheRectifiedDistanceAboveTheThreshold) {
  struct Case {
    const char* name;
    float x, threshold, expected;
  };
  const Case cases[] = {{"below", 0.2f, 0.5f, 0},
                        {"at", 0.5f, 0.5f, 0},
                        {"above", 1.5f, 0.5f, 1},
                        {"negative x", -3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Neuron neuron;
    neuron.SetAllParams(PARAMS, c.x, 0, c.threshold);
    EXPECT_EQ(c.expected, neuron.Output());
  }
  // NaN must pass through the rectification: a comparison that turned it into 0 would hide a
  // broken state.
  Neuron nan;
  nan.SetAllParams(PARAMS, std::numeric_limits<float>::quiet_NaN(), 0, 0);
  EXPECT_TRUE(std::isnan(nan.Output()));
}

TEST(Neuron, StartsWithDefinedParametersAndNoId) {
  const Neuron neuron;
  for (float p : neuron.params) EXPECT_EQ(0, p);
  EXPECT_EQ(-1, neuron.ID());
  EXPECT_EQ(0, neuron.state.x);
  EXPECT_TRUE(neuron.inputs.empty());
}
