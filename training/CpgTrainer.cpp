#include "training/CpgTrainer.h"

#include "player/Player.h"
#include "runtime/logging/Logger.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Matrix entries of the candidate's coupling values 0 to 11: value 4g + 2a + b goes to
// [2 + a][T + b] and [a][U + b], with (T, U) per group g: hip to hip, hip to knee, hip
// to ankle.
constexpr int COUPLING_T[3] = {0, 6, 10};
constexpr int COUPLING_U[3] = {2, 4, 8};

}  // namespace

CpgTrainer::CpgTrainer(Player& player, int particleCount, int maxEvaluations)
    : player(player), optimiser(7, particleCount, maxEvaluations, std::cout) {
  // Registering hands this object to the action manager, which deletes it: nothing
  // after this line may throw.
  player.RegisterActionSystem(this);
  std::fill(std::begin(lowerBounds), std::end(lowerBounds), -1.0f);
  std::fill(std::begin(upperBounds), std::end(upperBounds), 1.0f);
}

ActionTypeBase CpgTrainer::GetRunningAction() const { return ActionTypeBase(0, CPGAction::CPG_SYSTEM_ID, 1); }

void CpgTrainer::SetSystemId(int id) { CPGAction::CPG_SYSTEM_ID = id; }

void CpgTrainer::SwitchToNewAction(ActionTypeBase /*request*/) { acting = true; }

bool CpgTrainer::IsActing() const { return acting; }

void CpgTrainer::Stop() { acting = false; }

void CpgTrainer::Act() {
  float out[CPGNet::OSCILLATOR_COUNT];
  {
    boost::mutex::scoped_lock lock(trainerMutex);
    // The manager still calls a system once after it stopped acting; a trial that has
    // ended must not move the robot of the next connection.
    if (!acting) return;
    GrabOutput(out);
  }
  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) SetJointVelocity(OscToJoint[i], out[i], 0);
}

float CpgTrainer::Tilt(const Vector3D& up) {
  if (up.z == 0) return 1.0f;
  const double length = std::sqrt(static_cast<double>(up.x) * up.x + static_cast<double>(up.y) * up.y +
                                  static_cast<double>(up.z) * up.z);
  // The quotient can pass 1 by rounding; acos would give NaN there.
  const double cosine = std::clamp(up.z / length, -1.0, 1.0);
  const auto theta = static_cast<float>(std::acos(cosine));
  return up.x < 0 ? -theta : theta;
}

void CpgTrainer::GrabOutput(float* out) {
  const WorldModel& wm = player.WM();
  const float theta = Tilt(wm.CameraToField(Vector3D(0, 0, 1)));
  const auto angle = [&wm](NaoBot::Joint j) { return static_cast<float>(wm.JointAngle(j) * DEG_TO_RAD); };
  const float hR = angle(NaoBot::NAO_RIGHT_HIP2_THIGH) - theta;
  const float hL = angle(NaoBot::NAO_LEFT_HIP2_THIGH) - theta;
  const float kR = angle(NaoBot::NAO_RIGHT_THIGH_SHANK) - hR;
  const float kL = angle(NaoBot::NAO_LEFT_THIGH_SHANK) - hL;
  const auto length = [](const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
  const float FL = length(wm.FootForce(Body::LEFT_FOOT)) / 100;
  const float FR = length(wm.FootForce(Body::RIGHT_FOOT)) / 100;
  const float* g = feedbackGains;
  // Value 3 reads hR - hL, not the mirror of value 1: the feedback as it was tuned.
  const float feedback[CPGNet::FEEDBACK_COUNT] = {
      g[0] * (hR - hL + g[6] * FR), g[1] * (hR - hL + g[6] * FR),
      g[0] * (hL - hR + g[6] * FL), g[1] * (hR - hL + g[6] * FL),
      g[2] * kL * FR,               g[3] * kL * FR,
      g[2] * kR * FL,               g[3] * kR * FL,
      g[4] * hR * FR,               g[5] * hR * FL,
      g[4] * hL * FR,               g[5] * hL * FL};
  network.GetNewOutputs(out, feedback);
}

void CpgTrainer::SetCPGParameters(float neuronParams[][Neuron::PARAM_COUNT], float oscParams[][2],
                                  float net[][CPGNet::NEURON_COUNT], const float* candidate) {
  for (int n = 0; n < CPGNet::NEURON_COUNT; ++n) {
    neuronParams[n][Neuron::TR] = 0.025f;
    neuronParams[n][Neuron::TA] = 0.3f;
    neuronParams[n][Neuron::B] = 2.5f;
    neuronParams[n][Neuron::Q] = 1.0f;
    neuronParams[n][Neuron::S] = 1.0f;
  }
  for (int i = 0; i < CPGNet::OSCILLATOR_COUNT; ++i) oscParams[i][0] = oscParams[i][1] = 2.0f;
  for (int value = 0; value < 12; ++value) {
    const int g = value / 4;
    const int a = (value / 2) % 2;
    const int b = value % 2;
    net[2 + a][COUPLING_T[g] + b] = candidate[value];
    net[a][COUPLING_U[g] + b] = candidate[value];
  }
  for (int k = 0; k < FEEDBACK_GAIN_COUNT; ++k) feedbackGains[k] = candidate[12 + k];
}

void CpgTrainer::SetParameterRanges(const float* lower, const float* upper) {
  std::copy(lower, lower + CANDIDATE_SIZE, lowerBounds);
  std::copy(upper, upper + CANDIDATE_SIZE, upperBounds);
}

float CpgTrainer::CalcFitness(float d, float t, float s) {
  MessageComposer(3) << "Movement length: " << d << "\ttime: " << t;
  if (t < 0.0001f) return 0;
  const auto fitness = static_cast<float>(d + d * 0.1f / t - (s - 0.1) * (s - 0.1));
  if (!std::isfinite(fitness)) {
    MessageComposer(3) << "Fitness " << fitness << " is not a number the swarm can rank; given as 0";
    return 0;
  }
  return fitness;
}
