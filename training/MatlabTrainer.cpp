#include "training/MatlabTrainer.h"

#include "player/Player.h"
#include "runtime/logging/Logger.h"

#include <cmath>
#include <ios>

#include <boost/date_time/posix_time/posix_time_types.hpp>

MatlabTrainer::MatlabTrainer(Player& player, std::uint16_t optimiserPort)
    : player(player),
      optimiserAddress(optimiserPort, "127.0.0.1"),
      optimiserIn(optimiserSocket),
      optimiserOut(optimiserSocket) {
  // A short or broken trajectory must end training, not replay half of one.
  optimiserIn.exceptions(std::ios::eofbit | std::ios::badbit | std::ios::failbit);
}

MatlabTrainer::~MatlabTrainer() { optimiserSocket.close(); }

float MatlabTrainer::CalcFitness(float d, float t, float s) {
  if (t < 0.0001f) return 0;
  const auto fitness = static_cast<float>(d + d * 0.1f / t - (s - 0.1) * (s - 0.1));
  if (!std::isfinite(fitness)) {
    MessageComposer(16) << "Fitness " << fitness << " is not a number the optimiser can read; sent as 0";
    return 0;
  }
  return fitness;
}

void MatlabTrainer::SendFitness(double f) { optimiserOut << f << std::flush; }

void MatlabTrainer::ConnectOptimiser() {
  for (;;) {
    if (!player.WM().running) Reinitialize();
    try {
      // A socket whose connect failed cannot be connected again: start from a fresh one.
      optimiserSocket.open();
      optimiserSocket.connect(optimiserAddress);
      optimiserIn.reset();
      optimiserOut.reset();
      return;
    } catch (const std::exception& e) {
      MessageComposer(16) << "Exception in matlab communication: " << e.what();
    }
    WaitBeforeRetry();
  }
}

void MatlabTrainer::WaitBeforeRetry() {
  WorldModel& wm = player.WM();
  boost::unique_lock<boost::mutex> lock(wm.waitMutex);
  // Every perception wakes the wait; only a stop of the agent ends it early.
  wm.newSense.timed_wait(lock, boost::posix_time::milliseconds(CONNECT_RETRY.count()),
                         [&wm] { return !wm.running; });
}

void MatlabTrainer::Reinitialize() {
  Log.log(16, std::string("oh, I must reinitialize"));
  player.Finalize();
  Log.log(16, std::string("reconnecting.."));
  player.ReConnect();
  Log.log(16, std::string("openning threads..."));
  player.Initialize(false);
}
