/*
 * Checks the trainer one step at a time, without running a whole training. SetCPGParameters turns
 * a flat candidate into the parameter arrays passed to it and the trainer's own feedback gains.
 * The tests then load those arrays into the trainer's network, because GrabOutput and Act run on
 * that network. Perceptions go through the player's world model, which must be filled before
 * GrabOutput reads angles and forces. Expected values are worked out by hand or with a second
 * network given the same parameters.
 */
#include "training/CpgTrainer.h"

#include "player/Player.h"
#include "support/EffectorItems.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using NeuronParams = float[CPGNet::NEURON_COUNT][Neuron::PARAM_COUNT];
using OscParams = float[CPGNet::OSCILLATOR_COUNT][2];
using NetMatrix = float[CPGNet::NEURON_COUNT][CPGNet::NEURON_COUNT];

// The trainer belongs to the player's action manager once built, as in the program.
struct TrainerOnPlayer {
  // Declared before the trainer, since members are built in this order and the trainer's
  // constructor takes the player.
  Player player{"Kestrelvane-Vendrik"};
  CpgTrainer* trainer = new CpgTrainer(player, 2, 4);
};

// Joint angles in degrees for joints 8, 18, 9, 19 and foot forces in newtons.
std::string Perception(float rightHip, float leftHip, float rightKnee, float leftKnee, float leftForce,
                       float rightForce) {
  // The left force lies along z and the right one along y, so a reading of one fixed axis would
  // miss one foot. Note the order of the arguments: right before left for the joints, left before
  // right for the forces.
  return "(time (now 10.00))(HJ (n rlj3) (ax " + std::to_string(rightHip) + "))(HJ (n llj3) (ax " +
         std::to_string(leftHip) + "))(HJ (n rlj4) (ax " + std::to_string(rightKnee) + "))(HJ (n llj4) (ax " +
         std::to_string(leftKnee) + "))(FRP (n lf) (c 0 0 0) (f 0 0 " + std::to_string(leftForce) +
         "))(FRP (n rf) (c 0 0 0) (f 0 " + std::to_string(rightForce) + " 0))";
}

}  // namespace

TEST(CpgTrainer, ConstructionRegistersTheTrainerAndSetsTheBox) {
  TrainerOnPlayer t;
  EXPECT_GE(CPGAction::CPG_SYSTEM_ID, 0);
  // The running action is set from the start although the trainer does not act yet, so its value
  // alone does not tell whether the trainer is acting.
  EXPECT_EQ(ActionTypeBase(0, CPGAction::CPG_SYSTEM_ID, 1), t.trainer->GetRunningAction());
  EXPECT_FALSE(t.trainer->IsActing());
  for (int i = 0; i < CpgTrainer::CANDIDATE_SIZE; ++i) {
    EXPECT_EQ(-1.0f, t.trainer->lowerBounds[i]);
    EXPECT_EQ(1.0f, t.trainer->upperBounds[i]);
  }
  t.trainer->SwitchToNewAction(ActionTypeBase(5, 9, 0));
  EXPECT_TRUE(t.trainer->IsActing());
  t.trainer->Stop();
  EXPECT_FALSE(t.trainer->IsActing());
}

TEST(CpgTrainer, EachCouplingValueSetsItsTwoMatrixEntries) {
  TrainerOnPlayer t;
  // Each row holds two (row, column) pairs. Candidate value 4, for example, must appear at
  // net[2][6] and net[0][4].
  const int entries[12][4] = {{2, 0, 0, 2},  {2, 1, 0, 3},  {3, 0, 1, 2},  {3, 1, 1, 3},
                              {2, 6, 0, 4},  {2, 7, 0, 5},  {3, 6, 1, 4},  {3, 7, 1, 5},
                              {2, 10, 0, 8}, {2, 11, 0, 9}, {3, 10, 1, 8}, {3, 11, 1, 9}};
  for (int value = 0; value < 12; ++value) {
    SCOPED_TRACE("candidate value " + std::to_string(value));
    float candidate[CpgTrainer::CANDIDATE_SIZE] = {};
    // One value at a time is non-zero, so an entry found in the matrix can only come from that
    // value.
    candidate[value] = 0.25f;
    NeuronParams np = {};
    OscParams op = {};
    NetMatrix net = {};
    t.trainer->SetCPGParameters(np, op, net, candidate);
    int set = 0;
    for (int i = 0; i < CPGNet::NEURON_COUNT; ++i) {
      for (int j = 0; j < CPGNet::NEURON_COUNT; ++j) set += net[i][j] != 0;
    }
    // The count catches stray writes that the two lookups below would not see.
    EXPECT_EQ(2, set);
    EXPECT_EQ(0.25f, net[entries[value][0]][entries[value][1]]);
    EXPECT_EQ(0.25f, net[entries[value][2]][entries[value][3]]);
  }
}

TEST(CpgTrainer, ZeroCandidateGivesDefaultsAndTheGainsComeLast) {
  TrainerOnPlayer t;
  float candidate[CpgTrainer::CANDIDATE_SIZE] = {};
  // The arrays start at zero, so the non-zero defaults expected below must have been written by
  // the call.
  NeuronParams np = {};
  OscParams op = {};
  NetMatrix net = {};
  t.trainer->SetCPGParameters(np, op, net, candidate);
  for (int n = 0; n < CPGNet::NEURON_COUNT; ++n) {
    EXPECT_EQ(0.025f, np[n][Neuron::TR]);
    EXPECT_EQ(0.3f, np[n][Neuron::TA]);
    EXPECT_EQ(2.5f, np[n][Neuron::B]);
    EXPECT_EQ(1.0f, np[n][Neuron::Q]);
    EXPECT_EQ(1.0f, np[n][Neuron::S]);
    for (int j = 0; j < CPGNet::NEURON_COUNT; ++j) EXPECT_EQ(0.0f, net[n][j]);
  }
  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) {
    EXPECT_EQ(2.0f, op[i][0]);
    EXPECT_EQ(2.0f, op[i][1]);
  }
  for (int k = 0; k < CpgTrainer::FEEDBACK_GAIN_COUNT; ++k) EXPECT_EQ(0.0f, t.trainer->feedbackGains[k]);

  // Values 0 to 11 are the couplings, so gain k sits at 12 + k. Both sides use the same float
  // expression, which is why exact equality holds for the gains.
  for (int k = 0; k < CpgTrainer::FEEDBACK_GAIN_COUNT; ++k) candidate[12 + k] = 0.1f * (k + 1);
  t.trainer->SetCPGParameters(np, op, net, candidate);
  for (int k = 0; k < CpgTrainer::FEEDBACK_GAIN_COUNT; ++k) EXPECT_EQ(0.1f * (k + 1), t.trainer->feedbackGains[k]);
}

TEST(CpgTrainer, FitnessRewardsDistanceAndGuardsShortAndBrokenTrials) {
  TrainerOnPlayer t;
  LogCapture log({3});
  // 1 + 0.1 * 1 / 10 - (0.1 - 0.1)^2 = 1.01: a separation of 0.1 costs nothing.
  EXPECT_FLOAT_EQ(1.01f, t.trainer->CalcFitness(1.0f, 10.0f, 0.1f));
  EXPECT_TRUE(log.Contains("Movement length: 1\ttime: 10"));
  // A trial this short scores 0 in spite of its 5 m, so dividing by a tiny time cannot give a huge
  // fitness.
  EXPECT_EQ(0.0f, t.trainer->CalcFitness(5.0f, 0.00005f, 0.3f));
  // d + 0.1 d / t - (s - 0.1)^2 with the separation 0.3.
  EXPECT_FLOAT_EQ(2.0f + 0.2f / 21 - 0.04f, t.trainer->CalcFitness(2.0f, 21.0f, 0.3f));
  // A distance that is not finite must not reach the optimiser as a score; it becomes 0 and the
  // log says so.
  EXPECT_EQ(0.0f, t.trainer->CalcFitness(INFINITY, 10.0f, 0.1f));
  EXPECT_EQ(0.0f, t.trainer->CalcFitness(NAN, 10.0f, 0.1f));
  EXPECT_TRUE(log.Contains("given as 0"));
}

TEST(CpgTrainer, TiltFollowsTheCameraUpAxis) {
  struct Case {
    const char* name;
    Vector3D up;
    float theta;
  };
  const float quarter = static_cast<float>(M_PI / 4);
  // The sign follows x: leaning to -x is negative, while a purely sideways lean stays positive.
  // With z at 0 the result is the fixed value 1, not a quarter turn of about 1.57. The vector need
  // not have unit length, as (0, 0, -2) shows.
  const Case cases[] = {{"upright", {0, 0, 1}, 0},
                        {"leaning to +x", {1, 0, 1}, quarter},
                        {"leaning to -x", {-1, 0, 1}, -quarter},
                        {"leaning sideways", {0, 1, 1}, quarter},
                        {"lying", {1, 0, 0}, 1},
                        {"upside down", {0, 0, -2}, static_cast<float>(M_PI)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.theta, CpgTrainer::Tilt(c.up));
  }
}

TEST(CpgTrainer, GrabOutputFeedsTheTwelveFeedbackValues) {
  TrainerOnPlayer t;
  WorldModel& wm = t.player.WM();
  // Identity matrices: the camera is upright, the tilt 0.
  ASSERT_TRUE(wm.HandlePerception(Perception(20, -10, 30, 40, 50, 200)));
  float candidate[CpgTrainer::CANDIDATE_SIZE] = {};
  // All seven gains differ, in size as well as sign, so a gain used in the wrong place changes the
  // result.
  const float g[7] = {0.5f, -0.7f, 1.1f, 0.3f, -0.9f, 1.3f, 0.2f};
  for (int k = 0; k < 7; ++k) candidate[12 + k] = g[k];
  NeuronParams np = {};
  OscParams op = {};
  NetMatrix net = {};
  t.trainer->SetCPGParameters(np, op, net, candidate);
  // SetCPGParameters stores the gains in the trainer but only fills the arrays for the rest; the
  // network gets them here.
  t.trainer->network.SetParameters(np, op, net);

  const float rad = static_cast<float>(M_PI / 180);
  // A knee counts relative to the hip of its own side: right 30 - 20 = 10 degrees, left 40 - (-10)
  // = 50 degrees, both in radians.
  const float hR = 20 * rad, hL = -10 * rad, kR = 30 * rad - hR, kL = 40 * rad - hL;
  // The forces enter divided by 100: 50 N gives 0.5 and 200 N gives 2.
  const float FL = 0.5f, FR = 2.0f;
  // Entry 0 works out as 0.5 * (0.5236 + 0.2 * 2) = 0.462, the hips being 30 degrees apart.
  const float feedback[12] = {g[0] * (hR - hL + g[6] * FR), g[1] * (hR - hL + g[6] * FR),
                              g[0] * (hL - hR + g[6] * FL), g[1] * (hR - hL + g[6] * FL),
                              g[2] * kL * FR,               g[3] * kL * FR,
                              g[2] * kR * FL,               g[3] * kR * FL,
                              g[4] * hR * FR,               g[5] * hR * FL,
                              g[4] * hL * FR,               g[5] * hL * FL};
  CPGNet reference;
  reference.SetParameters(np, op, net);
  float out[6];
  float expected[6];
  // Each network advances exactly once from its fresh state. A second call on either side would
  // put the two out of step.
  t.trainer->GrabOutput(out);
  reference.GetNewOutputs(expected, feedback);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(expected[i], out[i]) << "output " << i;
  // Each neuron's feedback moves its own state: comparing all twelve checks each value.
  for (int n = 0; n < CPGNet::NEURON_COUNT; ++n) {
    SCOPED_TRACE("neuron " + std::to_string(n));
    EXPECT_NEAR(reference.NeuronNumber(n).state.x, t.trainer->network.NeuronNumber(n).state.x, 1e-6);
    EXPECT_NEAR(reference.NeuronNumber(n).state.v, t.trainer->network.NeuronNumber(n).state.v, 1e-6);
  }
}

TEST(CpgTrainer, ActSendsTheSixLegPitchVelocitiesInOscillatorOrder) {
  TrainerOnPlayer t;
  ASSERT_TRUE(t.player.WM().HandlePerception(Perception(0, 0, 0, 0, 20, 20)));
  float candidate[CpgTrainer::CANDIDATE_SIZE] = {};
  NeuronParams np = {};
  OscParams op = {};
  NetMatrix net = {};
  t.trainer->SetCPGParameters(np, op, net, candidate);
  // Needed before Act, which takes its velocities from the trainer's network.
  t.trainer->network.SetParameters(np, op, net);
  t.trainer->Act();
  EXPECT_EQ("", t.trainer->commands.str()) << "sent while not acting";
  t.trainer->SwitchToNewAction(ActionTypeBase(0, CPGAction::CPG_SYSTEM_ID, 1));
  t.trainer->Act();
  const std::string text = t.trainer->commands.str();
  // Right comes before left for each joint. Text that does not parse becomes an empty list, which
  // fails the comparison and prints the text.
  EXPECT_EQ((std::vector<std::string>{"rle3", "lle3", "rle4", "lle4", "rle5", "lle5"}),
            EffectorItems(text).value_or(std::vector<std::string>{}))
      << text;
}
