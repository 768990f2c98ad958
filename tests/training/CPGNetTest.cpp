/*
 * Tests the CPGNet oscillator network: how parameters become neuron inputs, how a step is
 * computed, and how parameters are loaded from a file. Most tests fill a Parameters value, pass it
 * on through Apply and then either inspect the inputs of the neurons or step the network with
 * RunSteps. Numeric behaviour is checked against golden rows and a reference neuron step, the rest
 * by comparing two networks that must agree. SetParameters adds inputs to those already there, so
 * the order of applying and clearing matters throughout.
 */
#include "training/CPGNet.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/ReferenceNeuronStep.h"

#include <gtest/gtest.h>

#include <boost/program_options/errors.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float NEURON_PARAMS[5] = {0.025f, 0.3f, 2.5f, 1.0f, 1.0f};  // TR, TA, B, Q, S

// The parameter arrays as the trainer fills them: every neuron alike, every oscillator
// coupling 2.0, no matrix entry.
struct Parameters {
  float np[CPGNet::NEURON_COUNT][Neuron::PARAM_COUNT];
  float op[CPGNet::OSCILLATOR_COUNT][2];
  float net[CPGNet::NEURON_COUNT][CPGNet::NEURON_COUNT] = {};

  Parameters() {
    // The row is a reference to an array, so sizeof covers all of its five values and not a
    // pointer.
    for (auto& row : np) std::memcpy(row, NEURON_PARAMS, sizeof row);
    for (auto& row : op) row[0] = row[1] = 2.0f;
  }
  // Couples the two hip oscillators as the trainer's candidate values 0 to 3 do.
  Parameters& CoupleHips(const float (&w)[4]) {
    // The first index is the source and the second the receiver. Each weight is used twice,
    // mirrored between the oscillators: w[1] goes from neuron 2 to 1 and, likewise, from 0 to 3.
    net[2][0] = net[0][2] = w[0];
    net[2][1] = net[0][3] = w[1];
    net[3][0] = net[1][2] = w[2];
    net[3][1] = net[1][3] = w[3];
    return *this;
  }
  // Scales the couplings only, both within and between oscillators; the neurons' own parameters
  // stay as they are.
  Parameters Scaled(float factor) const {
    Parameters p = *this;
    for (auto& row : p.op) row[0] *= factor, row[1] *= factor;
    for (auto& row : p.net) {
      for (float& w : row) w *= factor;
    }
    return p;
  }
};

void Apply(CPGNet& net, const Parameters& p) { net.SetParameters(p.np, p.op, p.net); }

// Equal neurons from equal states stay equal; a nudge of each first neuron starts the swing.
void Nudge(CPGNet& net) {
  // Sets x to 0.1 and v to 0 in one neuron of each pair, leaving its partner unchanged. It must
  // come after Apply, since setting parameters starts the states afresh.
  for (Oscillator& o : net.oscillators) o.first.SetInitValues(0.1f, 0);
}

// Returns the outputs step after step: oscillator i at step t, counted from 0, is at t *
// OSCILLATOR_COUNT + i.
std::vector<float> RunSteps(CPGNet& net, int steps, const float* feedback) {
  std::vector<float> outputs;
  float out[CPGNet::OSCILLATOR_COUNT];
  for (int t = 0; t < steps; ++t) {
    net.GetNewOutputs(out, feedback);
    outputs.insert(outputs.end(), out, out + CPGNet::OSCILLATOR_COUNT);
  }
  return outputs;
}

// Counts inputs at their receivers, so each connection counts once. The six oscillators alone give
// 12, two per pair.
std::size_t InputCount(CPGNet& net) {
  std::size_t count = 0;
  for (int n = 0; n < CPGNet::NEURON_COUNT; ++n) count += net.NeuronNumber(n).inputs.size();
  return count;
}

// Golden outputs from tests/fixtures/training/cpg_golden.py, which repeats the step
// outside C++ with every single-precision operation rounded as the network does it.
struct GoldenRow {
  int step;
  double out0, out1;
};

constexpr float GOLDEN_FEEDBACK[CPGNet::FEEDBACK_COUNT] = {0.1f, -0.05f, 0.2f, 0.0f};

// Steps the network 200 times and compares the two hip oscillators with the rows; returns
// every output.
std::vector<float> ExpectGoldenOutputs(CPGNet& net, const std::vector<GoldenRow>& golden) {
  const std::vector<float> outputs = RunSteps(net, 200, GOLDEN_FEEDBACK);
  for (const GoldenRow& row : golden) {
    SCOPED_TRACE(row.step);
    // Golden steps count from 1: step 10 is the tenth call, whose outputs begin at 9 * 6 = 54.
    const float* out = &outputs[(row.step - 1) * CPGNet::OSCILLATOR_COUNT];
    // The comparison allows a few units in the last place, so a different order of rounding can
    // already fail it.
    EXPECT_FLOAT_EQ(static_cast<float>(row.out0), out[0]);
    EXPECT_FLOAT_EQ(static_cast<float>(row.out1), out[1]);
  }
  return outputs;
}

}  // namespace

TEST(CPGNet, NumbersItsOscillatorsAndNeurons) {
  CPGNet net;
  EXPECT_EQ(0.01f, net.dt);
  for (int n = 0; n < CPGNet::NEURON_COUNT; ++n) EXPECT_EQ(n, net.NeuronNumber(n).ID());
  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) EXPECT_EQ(i, net.oscillators[i].ID());
  // Neurons are numbered pair by pair: oscillator i holds 2i and 2i + 1, so number 5 is the second
  // neuron of oscillator 2.
  EXPECT_EQ(&net.oscillators[2].second, &net.NeuronNumber(5));
}

TEST(CPGNet, TwoCoupledOscillatorsFollowTheGoldenOutputs) {
  const std::vector<GoldenRow> golden = {
      {10, -0.5890909433364868, -0.5488394498825073},
      {20, -0.34682220220565796, -0.422983855009079},
      {30, 0.5241988301277161, 0.49226194620132446},
      {40, 0.40368419885635376, 0.5100614428520203},
      {50, 0.1394377201795578, 0.3531722128391266},
      {60, -0.4605630040168762, -0.46015310287475586},
      {70, -0.281678706407547, -0.41281068325042725},
      {80, -0.122623510658741, -0.3125545084476471},
      {90, 0.4751512110233307, 0.11111864447593689},
      {100, 0.23178263008594513, 0.5276644825935364},
      {110, -0.540922224521637, 0.19331471621990204},
      {120, -0.24325814843177795, -0.49785304069519043},
      {130, 0.028467953205108643, -0.3825913965702057},
      {140, 0.3947087228298187, -0.4044230282306671},
      {150, 0.30992209911346436, 0.13678988814353943},
      {160, -0.6342184543609619, 0.37698230147361755},
      {170, -0.40123629570007324, 0.3105005621910095},
      {180, -0.3244960308074951, 0.32634270191192627},
      {190, 0.3823581039905548, -0.3521345257759094},
      {200, 0.27269822359085083, -0.5284085273742676},
  };
  CPGNet net;
  // No nudge is needed here, because the feedback already drives the two neurons of a hip pair
  // apart.
  Apply(net, Parameters().CoupleHips({0.5f, -0.3f, 0.7f, 0.2f}));
  const std::vector<float> outputs = ExpectGoldenOutputs(net, golden);
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    // Outputs 2 to 5 of each step must be exactly zero, which shows that neither the feedback nor
    // the hip couplings leak into the other oscillators.
    if (k % CPGNet::OSCILLATOR_COUNT >= 2) {
      ASSERT_EQ(0, outputs[k]) << "uncoupled, no feedback";
    }
  }
}

// Neurons unlike the trainer's, with a fractional exponent, and unequal weights within each
// pair. The trainer's round constants hide some orders of operations (for TR = 0.025,
// 1 / TR * dt and dt / TR round alike); these do not.
TEST(CPGNet, ANetworkOfOtherNeuronsFollowsItsGoldenOutputs) {
  const std::vector<GoldenRow> golden = {
      {10, 0.2567968964576721, 0.514546811580658},
      {20, 0.4456143379211426, 0.5883085131645203},
      {30, 0.4323105812072754, 0.5082279443740845},
      {40, 0.4110599160194397, 0.44971099495887756},
      {50, 0.38903379440307617, 0.41625356674194336},
      {60, 0.3688104450702667, 0.39799004793167114},
      {70, 0.35247549414634705, 0.3874478340148926},
      {80, 0.3405466377735138, 0.38050615787506104},
      {90, 0.33241456747055054, 0.37534037232398987},
      {100, 0.327070415019989, 0.37129271030426025},
      {110, 0.3235762417316437, 0.36814582347869873},
      {120, 0.3206852078437805, 0.3657801151275635},
      {130, 0.3004796504974365, 0.3618566691875458},
      {140, 0.21805468201637268, 0.35238710045814514},
      {150, -0.08567231893539429, 0.32174602150917053},
      {160, -0.608288049697876, 0.2046808898448944},
      {170, -0.5161954760551453, -0.3977067768573761},
      {180, -0.3690947890281677, -0.5562998056411743},
      {190, -0.32677459716796875, -0.5044357180595398},
      {200, -0.3206917643547058, -0.43940913677215576},
  };
  Parameters p = Parameters().CoupleHips({0.5f, -0.3f, 0.7f, 0.2f});
  const float neuron[Neuron::PARAM_COUNT] = {0.049f, 0.67f, 2.0f, 1.5f, 0.75f};
  for (auto& row : p.np) std::memcpy(row, neuron, sizeof row);
  // The first weight goes into the pair's second neuron and the second weight into its first, so
  // swapping them would change the outputs.
  for (auto& row : p.op) row[0] = 2.5f, row[1] = 1.5f;
  CPGNet net;
  Apply(net, p);
  ExpectGoldenOutputs(net, golden);
}

TEST(CPGNet, AStepComputesEveryNeuronFromTheStatesBeforeIt) {
  CPGNet net;
  Apply(net, Parameters());
  Neuron& first = net.oscillators[0].first;
  Neuron& second = net.oscillators[0].second;
  // The two start states differ, and so do the inputs the neurons give each other; equal ones
  // could not show which state was used.
  first.SetInitValues(0.6f, 0.1f);
  second.SetInitValues(0.3f, 0.2f);

  const float feedback[CPGNet::FEEDBACK_COUNT] = {};
  net.Update(feedback);

  // Each neuron inhibits the other with weight 2 through its output before the step.
  const double params[5] = {NEURON_PARAMS[0], NEURON_PARAMS[1], NEURON_PARAMS[2], NEURON_PARAMS[3],
                            NEURON_PARAMS[4]};
  const ReferenceNeuronStep expectedFirst(params, 0.6f, 0.1f, 0, 2.0 * 0.3f, 0, 0.01f);
  // Uses 0.6, the first neuron's value before the step. An update in place would feed the second
  // neuron the new value and miss this result.
  const ReferenceNeuronStep expectedSecond(params, 0.3f, 0.2f, 0, 2.0 * 0.6f, 0, 0.01f);
  EXPECT_NEAR(expectedFirst.x, first.state.x, 1e-6);
  EXPECT_NEAR(expectedFirst.v, first.state.v, 1e-6);
  EXPECT_NEAR(expectedSecond.x, second.state.x, 1e-6);
  EXPECT_NEAR(expectedSecond.v, second.state.v, 1e-6);
}

TEST(CPGNet, WithTheTrainersDefaultsEveryOscillatorSwingsPeriodically) {
  CPGNet net;
  Apply(net, Parameters());
  Nudge(net);
  const float feedback[CPGNet::FEEDBACK_COUNT] = {};
  const std::vector<float> outputs = RunSteps(net, 1000, feedback);

  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) {
    SCOPED_TRACE(i);
    std::vector<int> changes;  // steps at which the output's sign flips
    int sign = 0;
    for (int t = 0; t < 1000; ++t) {
      const float out = outputs[t * CPGNet::OSCILLATOR_COUNT + i];
      // Gives 1, 0 or -1. Zeros are skipped below, so a swing that passes through exactly zero
      // counts as one change and not as two or none.
      const int s = (out > 0) - (out < 0);
      if (s != 0 && sign != 0 && s != sign) changes.push_back(t);
      if (s != 0) sign = s;
    }
    // Also keeps the check below from passing on nothing: with ten changes the loop still compares
    // four half periods, while with too few it would not run at all.
    ASSERT_GE(changes.size(), 10u);
    // After the start, the half periods agree to within a step or two.
    int shortest = 1000, longest = 0;
    // Skips the first half of the changes, where the swing is still settling; the distance between
    // neighbouring changes is one half period.
    for (std::size_t c = changes.size() / 2; c + 1 < changes.size(); ++c) {
      shortest = std::min(shortest, changes[c + 1] - changes[c]);
      longest = std::max(longest, changes[c + 1] - changes[c]);
    }
    EXPECT_LE(longest - shortest, 2);
  }
}

TEST(CPGNet, WithoutANudgeEqualNeuronsStayEqualAndTheOutputsZero) {
  CPGNet net;
  Apply(net, Parameters());
  const float feedback[CPGNet::FEEDBACK_COUNT] = {};
  // The zero is exact because both neurons of a pair go through the same operations on the same
  // values, so their difference cancels completely.
  for (float out : RunSteps(net, 100, feedback)) ASSERT_EQ(0, out);
}

TEST(CPGNet, SettingParametersAgainAddsTheCouplingsOnceMore) {
  const Parameters once = Parameters().CoupleHips({0.5f, -0.3f, 0.7f, 0.2f});
  const float feedback[CPGNet::FEEDBACK_COUNT] = {0.1f, -0.05f, 0.2f, 0.0f};

  CPGNet twice;
  Apply(twice, once);
  Apply(twice, once);
  CPGNet doubled;
  Apply(doubled, once.Scaled(2));
  // Applying twice leaves two inputs of the same weight where the doubled network has one of twice
  // the weight.
  EXPECT_EQ(2 * InputCount(doubled), InputCount(twice));
  Nudge(twice);
  Nudge(doubled);
  const std::vector<float> a = RunSteps(twice, 50, feedback);
  const std::vector<float> b = RunSteps(doubled, 50, feedback);
  // Only near equality can be asked for: adding a weighted input twice may round differently from
  // adding its double once.
  for (std::size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(b[k], a[k], 1e-5) << "output " << k;
}

TEST(CPGNet, ClearingInputsThenSettingEqualsSettingOnce) {
  const Parameters first = Parameters().CoupleHips({-0.9f, 0.4f, 0.1f, 0.6f});
  const Parameters second = Parameters().CoupleHips({0.5f, -0.3f, 0.7f, 0.2f});
  const float feedback[CPGNet::FEEDBACK_COUNT] = {0.1f, -0.05f, 0.2f, 0.0f};

  CPGNet reused;
  Apply(reused, first);
  // Moves the states away from their start, so the comparison at the end also proves that a new
  // setup resets them and not just the inputs.
  RunSteps(reused, 20, feedback);
  reused.ClearInputs();
  Apply(reused, second);
  CPGNet fresh;
  Apply(fresh, second);
  EXPECT_EQ(InputCount(fresh), InputCount(reused));
  // Both networks carry out the same operations in the same order, so the outputs must match bit
  // for bit.
  EXPECT_EQ(RunSteps(fresh, 100, feedback), RunSteps(reused, 100, feedback));
}

// The trainer writes the same weight both ways, so only unequal weights show which
// neuron of a pair receives which entry.
TEST(CPGNet, WiresEachPairByTheOscillatorArrayAndConnectFeedsItsSecondArgument) {
  Parameters p;
  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) {
    // Every weight is different: oscillator 2, for instance, gets 2.5 and -3. A wrong index or a
    // swapped pair therefore cannot go unnoticed.
    p.op[i][0] = 0.5f + static_cast<float>(i);
    p.op[i][1] = -1.0f - static_cast<float>(i);
  }
  CPGNet net;
  Apply(net, p);
  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) {
    SCOPED_TRACE(i);
    const Oscillator& o = net.oscillators[i];
    ASSERT_EQ(1u, o.second.inputs.size());
    EXPECT_EQ(&o.first, o.second.inputs[0].source);
    EXPECT_EQ(p.op[i][0], o.second.inputs[0].weight);
    EXPECT_EQ(Input::Transformation::LINEAR, o.second.inputs[0].transformation);
    ASSERT_EQ(1u, o.first.inputs.size());
    EXPECT_EQ(&o.second, o.first.inputs[0].source);
    EXPECT_EQ(p.op[i][1], o.first.inputs[0].weight);
    EXPECT_EQ(Input::Transformation::LINEAR, o.first.inputs[0].transformation);
  }

  // Connect(a, b, ...): b receives a.
  net.Connect(net.NeuronNumber(7), net.NeuronNumber(2), 0.25f,
              Input::Transformation::RECTIFIED_NEGATIVE);
  const std::vector<Input>& inputs = net.NeuronNumber(2).inputs;
  // The new input is appended behind the one from the oscillator partner, so it is found at index
  // 1.
  ASSERT_EQ(2u, inputs.size());
  EXPECT_EQ(&net.NeuronNumber(7), inputs[1].source);
  EXPECT_EQ(0.25f, inputs[1].weight);
  EXPECT_EQ(Input::Transformation::RECTIFIED_NEGATIVE, inputs[1].transformation);
  // The source gains nothing: neuron 7 still has just the input from its own partner.
  EXPECT_EQ(1u, net.NeuronNumber(7).inputs.size());
}

TEST(CPGNet, TheMatrixAddsOneInputPerEntryThatIsNotZero) {
  struct Case {
    const char* name;
    float entry;  // at [3][5]: neuron 5 receives neuron 3
    std::size_t expectedInputs;
  };
  // Twelve inputs come from the six oscillator pairs. NaN is not equal to zero, so it is connected
  // like any other weight.
  const Case cases[] = {
      {"zero", 0, 12},
      {"weight", -0.25f, 13},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parameters p;
    p.net[3][5] = c.entry;
    CPGNet net;
    Apply(net, p);
    EXPECT_EQ(c.expectedInputs, InputCount(net));
    const std::vector<Input>& inputs = net.NeuronNumber(5).inputs;
    ASSERT_GE(inputs.size(), 1u);
    EXPECT_EQ(&net.NeuronNumber(4), inputs[0].source) << "the oscillator partner comes first";
    if (c.expectedInputs == 13) {
      ASSERT_EQ(2u, inputs.size());
      EXPECT_EQ(&net.NeuronNumber(3), inputs[1].source);
      EXPECT_EQ(Input::Transformation::LINEAR, inputs[1].transformation);
    }
  }
}

TEST(CPGNet, LoadParametersSetsTheNamedParametersAndConnections) {
  CPGNet net;
  net.NeuronNumber(3).SetParameter(Neuron::TR, 0.125f);  // not in the file: kept
  // Gives the neuron a state that is not zero, without which the reset checked below could not be
  // seen.
  net.NeuronNumber(3).SetInitValues(0.5f, 0.5f);
  net.LoadParameters(VENDRIK_FIXTURE_DIR "/training/cpg-params.cfg");

  const float expected0[5] = {0.05f, 0.6f, 2, 1.5f, 0.75f};
  for (int p = 0; p < Neuron::PARAM_COUNT; ++p) {
    EXPECT_EQ(expected0[p], net.NeuronNumber(0).params[p]);
  }
  EXPECT_EQ(0.125f, net.NeuronNumber(3).params[Neuron::TR]);
  EXPECT_EQ(0.4f, net.NeuronNumber(3).params[Neuron::TA]);
  EXPECT_EQ(0, net.NeuronNumber(3).params[Neuron::B]);
  EXPECT_EQ(0, net.NeuronNumber(3).state.x) << "states start afresh";

  // Only the two non-zero keys connect; the oscillators' own coupling is not applied.
  EXPECT_EQ(2u, InputCount(net));
  ASSERT_EQ(1u, net.NeuronNumber(1).inputs.size());
  EXPECT_EQ(&net.NeuronNumber(0), net.NeuronNumber(1).inputs[0].source);
  EXPECT_EQ(2.0f, net.NeuronNumber(1).inputs[0].weight);
  ASSERT_EQ(1u, net.NeuronNumber(5).inputs.size());
  EXPECT_EQ(&net.NeuronNumber(2), net.NeuronNumber(5).inputs[0].source);
  EXPECT_EQ(-0.5f, net.NeuronNumber(5).inputs[0].weight);
}

TEST(CPGNet, LoadParametersPassesOnTheOptionErrors) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"unknown neuron", "neuron12TR = 0.1\n"},
      {"backward connection", "5->2 = 1\n"},
      {"not a number", "neuron0TR = fast\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new network for each case keeps anything a failed load may have set from reaching the next
    // one.
    CPGNet net;
    // The expected type is the base class of the library's option errors, so an unknown key and a
    // bad value both match it.
    EXPECT_THROW(net.LoadParameters(dir.Write("params.cfg", c.text)),
                 boost::program_options::error);
  }
}

TEST(CPGNet, LoadParametersFromAMissingFileChangesNothing) {
  CPGNet net;
  Apply(net, Parameters());
  // A load that succeeds resets the states, so values other than zero here show that a missing
  // file stops before that step.
  net.NeuronNumber(0).SetInitValues(0.5f, 0.25f);
  LogCapture log;
  net.LoadParameters("/nonexistent/cpg-params.cfg");
  EXPECT_TRUE(log.Contains("/nonexistent/cpg-params.cfg"));
  // The twelve inputs are the pairs' own couplings from Apply: nothing was cleared and nothing
  // added.
  EXPECT_EQ(12u, InputCount(net));
  EXPECT_EQ(0.5f, net.NeuronNumber(0).state.x);
  EXPECT_EQ(0.025f, net.NeuronNumber(0).params[Neuron::TR]);
}
