#pragma once

#include "motion/ActionSystem.h"
#include "runtime/body/NaoBot.h"
#include "training/CLPSO.h"
#include "training/CPGNet.h"
#include "training/Neuron.h"
#include "training/WalkMeasurement.h"

#include <atomic>
#include <optional>
#include <vector>

#include <boost/thread/mutex.hpp>

class Player;

/// Tunes a pattern-generator gait with the particle swarm: each candidate of 19
/// numbers sets the network's couplings and its feedback gains and is scored by one
/// walking trial. While a trial runs the trainer is also the running motion system:
/// its Act steps the network once per control cycle and sends the six outputs as
/// velocities of the leg pitch joints.
///
/// Start-up creates it with `new`; the constructor registers it with the player's
/// action manager, which owns it from then on and deletes it with the agent, after the
/// agent's threads are joined. The destructor touches nothing of the player.
///
/// Threads: Train runs on the main thread; Act (with GrabOutput) on the action thread
/// under the action manager's lock. trainerMutex keeps the network step apart from the
/// main thread's rewiring and from its trial start and end.
class CpgTrainer : public ActionSystem {
 public:
  static constexpr int populationSize = 40;
  static constexpr int iterationMax = 1000;
  static constexpr NaoBot::Joint OscToJoint[CPGNet::OSCILLATOR_COUNT] = {
      NaoBot::NAO_RIGHT_HIP2_THIGH,   NaoBot::NAO_LEFT_HIP2_THIGH,  NaoBot::NAO_RIGHT_THIGH_SHANK,
      NaoBot::NAO_LEFT_THIGH_SHANK, NaoBot::NAO_RIGHT_SHANK_ANKLE, NaoBot::NAO_LEFT_SHANK_ANKLE};
  static constexpr int CANDIDATE_SIZE = CLPSO::DIMENSIONS;  // 12 couplings, 7 feedback gains
  static constexpr int FEEDBACK_GAIN_COUNT = 7;
  /// A trial standing upright for this long (server time) ends anyway.
  static constexpr float TRIAL_CAP_S = 60.0f;

  /// The swarm's size and budget are for tests; the program keeps 40 particles and
  /// 40000 evaluations. Throws Exception for a swarm the optimiser cannot run.
  explicit CpgTrainer(Player& player, int particleCount = populationSize,
                      int maxEvaluations = populationSize * iterationMax);
  ~CpgTrainer() override = default;

  ActionTypeBase GetRunningAction() const override;
  void SetSystemId(int id) override;
  void SwitchToNewAction(ActionTypeBase request) override;
  bool IsActing() const override;
  void Stop() override;
  void Act() override;

  /// Computes the twelve feedback values from the world model and steps the network
  /// once into out (six floats). The caller holds trainerMutex.
  void GrabOutput(float* out);
  /// Fills the three parameter arrays and feedbackGains from a candidate of 19 values.
  /// Writes only the coupling entries of the matrix: the caller passes it zeroed. The
  /// caller holds trainerMutex while the action thread may step the network.
  void SetCPGParameters(float neuronParams[][Neuron::PARAM_COUNT], float oscParams[][2],
                        float net[][CPGNet::NEURON_COUNT], const float* candidate);
  void SetParameterRanges(const float* lower, const float* upper);
  /// d + 0.1 d / t - (s - 0.1)^2; 0 for t below 0.0001 and, with a level-3 line, for a
  /// result that is not finite.
  float CalcFitness(float d, float t, float s);
  /// Runs trials until the swarm's budget is spent, then stops and joins the agent's
  /// threads. An error of the reconnection leaves it, also with the threads joined.
  void Train();

  /// The hip tilt from the camera's up axis in the field frame, radians: 0 upright,
  /// negative when the axis leans to -x, 1 when it lies in the ground plane.
  static float Tilt(const Vector3D& up);

  Player& player;
  CLPSO optimiser;
  /// Guards network and feedbackGains, and orders the trial start and end (main
  /// thread) against the network step (action thread).
  boost::mutex trainerMutex;
  CPGNet network;
  /// Written by the main thread (trial start and end) and by the action manager's
  /// calls; read by both threads.
  std::atomic<bool> acting{false};
  float lowerBounds[CANDIDATE_SIZE];
  float upperBounds[CANDIDATE_SIZE];
  float feedbackGains[FEEDBACK_GAIN_COUNT] = {};

 private:
  /// One perception of a running trial; true when the trial ended.
  bool MeasureTrial();
  void StartTrial();
  void PrepareTrial();
  /// Clears acting under the lock, so that no network step runs after it.
  void EndActing();

  // Main thread only: the state of the training loop.
  float t0_ = 0;
  bool prepared_ = false;
  float maxSep_ = 0;
  float d_ = 0;                    // the trial's last measured d
  float t_ = 0;                    // the trial's last time, seconds since its start
  std::vector<float> candidate_;   // the trial's candidate, kept for a rerun
  bool rerun_ = false;             // the link dropped mid-trial: run candidate_ again
  bool sourceLogged_ = false;
  WalkMeasurement measurement_;
};
