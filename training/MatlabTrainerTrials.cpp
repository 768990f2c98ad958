/*
 * Runs the optimiser's trials, one step per perception: a trial starts with a pose, a beam and a
 * trajectory read, then replays until a fall or the time limit ends it with a fitness. The agent
 * is initialised and the walk registered before the optimiser is connected, and that connection is
 * made once. When the agent stops, the outer loop restarts it and repeats any trial that was under
 * way.
 */
#include "training/MatlabTrainer.h"

#include "motion/TrajectoryActionSystem.h"
#include "player/Player.h"
#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"

namespace {

constexpr int IDLE = 11;
constexpr float POSE_TOLERANCE_DEG = 4.0f;
constexpr int TRAINING_WALK_TYPE = 18;
constexpr float REPLAY_GAIN = 20.0f;
const char* const TRAINING_WALK = "TrainingWalk";

}  // namespace

void MatlabTrainer::Train() {
  try {
    RunTrials();
  } catch (...) {
    // Stop comes before Finalize, which joins the threads; the error then goes on to the caller.
    player.Stop();
    player.Finalize();
    throw;
  }
}

void MatlabTrainer::Pose() {
  TrajectoryAction::gain = 10;
  player.GotoState(ActionTypeBase(IDLE, TrajectoryAction::TRAJ_SYSTEM_ID, 1), POSE_TOLERANCE_DEG);
}

void MatlabTrainer::RunTrials() {
  WorldModel& wm = player.WM();
  t0_ = wm.CurrentTime();
  player.Initialize(false);
  Pose();
  player.Beam(-9, -4, 0);
  Log.log(16, std::string("Player initialized"));
  TrajectoryActionSystem::Trajectory walk;
  walk.name = TRAINING_WALK;
  walk.kind = 0;
  walk.continuous = false;
  // Registered once under this name; each trial then replaces its rows through UpdateAction.
  player.AddAction(walk, TRAJECTORY_ROWS);
  Log.log(16, std::string("trajectory added"));
  ConnectOptimiser();
  Log.log(16, std::string("connection established"));
  bool trialRunning = false;
  bool rerun = false;
  for (;;) {
    while (wm.running) {
      wm.WaitForNewSense();
      // A stopped agent's wait returns at once; a trial must not start on a dead link.
      if (!wm.running) break;
      if (!trialRunning) {
        StartTrial(!rerun);
        rerun = false;
        trialRunning = true;
      } else if (MeasureTrial()) {
        trialRunning = false;
      }
    }
    Reinitialize();
    // A trial the link dropped runs again from its pose, without a new read, so the
    // optimiser gets exactly one fitness per trajectory.
    if (trialRunning) {
      // Makes the next StartTrial skip the read, since the stored trajectory is still unanswered.
      // Reading here would wait for numbers the optimiser sends only after a fitness.
      rerun = true;
      trialRunning = false;
    }
  }
}

void MatlabTrainer::StartTrial(bool readTrajectory) {
  Pose();
  player.Beam(-9, -4, 0);
  if (readTrajectory) {
    Log.log(16, std::string("getting new trajectory: "));
    if (!player.UpdateAction(TRAINING_WALK, optimiserIn)) {
      throw Exception("The trajectory from the optimiser could not be stored");
    }
  }
  // Taken after the read, which can block, so that waiting for the optimiser does not count as
  // trial time.
  t0_ = player.WM().CurrentTime();
  d_ = 0;
  measurement_.Reset();
  Log.log(16, std::string("Running new trajectory: "));
}

bool MatlabTrainer::MeasureTrial() {
  WorldModel& wm = player.WM();
  const float t = wm.CurrentTime() - t0_;
  const WalkSample sample = measurement_.Measure(wm);
  if (!sourceLogged_) {
    MessageComposer(16) << "Position source: " << WalkMeasurement::SourceName(WalkMeasurement::Source(wm));
    sourceLogged_ = true;
  }
  // Keeps the last good d when a sample is not measured; a trial without any measured sample is
  // scored with d = 0.
  if (sample.measured) d_ = sample.d;
  if (wm.GetFallState() != 0 || t > TRIAL_TIME_S) {
    Log.log(16, std::string("terminating action..."));
    // For example, d = 2, t = 20 and a foot separation of 0.1 give 2 + 0.2 / 20 - 0 = 2.01.
    const float fitness = CalcFitness(d_, t, sample.footSeparation);
    SendFitness(fitness);
    MessageComposer(16) << "Fitness sent: " << fitness;
    return true;
  }
  Log.log(16, std::string("going to walk"));
  player.RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(TRAINING_WALK_TYPE), REPLAY_GAIN, true);
  return false;
}
