#include "training/CpgTrainer.h"

#include "player/Player.h"
#include "runtime/logging/Logger.h"

#include <cmath>

namespace {

// The Idle posture, the trials' start pose.
constexpr int IDLE = 11;
constexpr float POSE_TOLERANCE_DEG = 4.0f;
constexpr float FALLEN_HEIGHT_M = 0.25f;
constexpr float SLOW_TRIAL_S = 30.0f;
constexpr float SLOW_DISTANCE_M = 0.4f;

}  // namespace

void CpgTrainer::Train() {
  try {
    WorldModel& wm = player.WM();
    t0_ = wm.CurrentTime();
    player.Initialize(false);
    optimiser.Initialize(lowerBounds, upperBounds, lowerBounds, upperBounds);
    bool done = false;
    prepared_ = false;
    maxSep_ = 0;
    while (!done) {
      if (!wm.running) {
        // A trial the link dropped runs again, on the new connection, from its pose.
        if (acting) {
          EndActing();
          player.StopAction();
          rerun_ = true;
        }
        prepared_ = false;
        player.Finalize();
        player.ReConnect();
        player.Initialize(false);
        t0_ = wm.CurrentTime();
        maxSep_ = 0;
        continue;
      }
      try {
        wm.WaitForNewSense();
        // A stopped agent's wait returns at once: the turn above reconnects first.
        if (!wm.running) continue;
        if (IsActing()) {
          MeasureTrial();
        } else if (prepared_) {
          StartTrial();
          done = candidate_.empty();
        } else {
          PrepareTrial();
        }
      } catch (const std::exception& e) {
        MessageComposer(3) << "Exception in CPG training: " << e.what();
      }
    }
  } catch (...) {
    EndActing();
    player.Stop();
    player.Finalize();
    throw;
  }
  player.Stop();
  player.Finalize();
}

void CpgTrainer::PrepareTrial() {
  player.Beam(-9, 4, 0);
  TrajectoryAction::gain = 10;
  player.GotoState(ActionTypeBase(IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), POSE_TOLERANCE_DEG);
  prepared_ = true;
}

void CpgTrainer::StartTrial() {
  t0_ = player.WM().CurrentTime();
  d_ = 0;
  t_ = 0;
  measurement_.Reset();
  if (!rerun_) {
    const float* next = optimiser.GetNextValidParticle();
    if (next == nullptr) {
      candidate_.clear();
      return;
    }
    candidate_.assign(next, next + CANDIDATE_SIZE);
  }
  rerun_ = false;
  float neuronParams[CPGNet::NEURON_COUNT][Neuron::PARAM_COUNT] = {};
  float oscParams[CPGNet::OSCILLATOR_COUNT][2] = {};
  float net[CPGNet::NEURON_COUNT][CPGNet::NEURON_COUNT] = {};
  {
    boost::mutex::scoped_lock lock(trainerMutex);
    SetCPGParameters(neuronParams, oscParams, net, candidate_.data());
    // One candidate's connections only: SetParameters appends to what is wired.
    network.ClearInputs();
    network.SetParameters(neuronParams, oscParams, net);
    acting = true;
    network.dt = 0.01f;
  }
  // Without this request the network's commands never reach the robot.
  player.SetAction(ActionTypeBase(0, CPGAction::CPG_SYSTEM_ID, 1));
}

bool CpgTrainer::MeasureTrial() {
  WorldModel& wm = player.WM();
  t_ = wm.CurrentTime() - t0_;
  const WalkSample sample = measurement_.Measure(wm);
  if (!sourceLogged_) {
    MessageComposer(3) << "Position source: " << WalkMeasurement::SourceName(WalkMeasurement::Source(wm));
    sourceLogged_ = true;
  }
  if (sample.measured) d_ = sample.d;
  maxSep_ = std::max(maxSep_, sample.footSeparation);
  // Without the server's height, the body's own fall state tells a fall.
  const bool fallen = sample.height ? *sample.height < FALLEN_HEIGHT_M : wm.GetFallState() != 0;
  const bool ended = fallen || (t_ > SLOW_TRIAL_S && d_ < SLOW_DISTANCE_M) || t_ > TRIAL_CAP_S;
  if (!ended) return false;
  EndActing();
  // A request the action thread has not taken yet would start the network again on
  // the next connection.
  player.StopAction();
  player.Stop();
  prepared_ = false;
  const float fitness = CalcFitness(d_, t_, maxSep_);
  optimiser.SetFitness(fitness);
  MessageComposer(3) << " Fitness send: " << fitness;
  return true;
}

void CpgTrainer::EndActing() {
  boost::mutex::scoped_lock lock(trainerMutex);
  acting = false;
}
