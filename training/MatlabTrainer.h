#pragma once

#include "rcssnet/Addr.h"
#include "rcssnet/SocketStream.h"
#include "rcssnet/TcpSocket.h"
#include "training/WalkMeasurement.h"

#include <chrono>
#include <cstdint>

class Player;

/// Lets an external optimiser tune a leg trajectory. The optimiser is a TCP server on
/// 127.0.0.1 port 2300. Per trial it sends the six leg-pitch angles (degrees) of a
/// 500-row trajectory as 3000 numbers, the trainer replays that trajectory on the robot
/// until the robot falls or 20 s have passed, and sends back the trial's fitness.
///
/// Wire format, text both ways:
/// - optimiser to agent: 3000 numbers separated by white space, 500 rows of joints 8,
///   18, 9, 19, 10, 20 (hip pitch, knee, ankle pitch, right before left);
/// - agent to optimiser: the fitness in the stream's default number format (six
///   significant digits), with nothing before or after it: consecutive values are not
///   separated, and a fitness of 1 is the single character 1.
///
/// Built by start-up and run on the main thread, which alone uses the optimiser link.
class MatlabTrainer {
 public:
  static constexpr std::uint16_t OPTIMISER_PORT = 2300;
  static constexpr unsigned TRAJECTORY_ROWS = 500;
  static constexpr float TRIAL_TIME_S = 20.0f;
  /// Between two attempts to reach the optimiser.
  static constexpr std::chrono::milliseconds CONNECT_RETRY{1000};

  /// Nothing is connected yet. The port is for tests; the program keeps 2300.
  explicit MatlabTrainer(Player& player, std::uint16_t optimiserPort = OPTIMISER_PORT);
  /// Closes the socket first, then the streams and the socket go.
  virtual ~MatlabTrainer();
  MatlabTrainer(const MatlabTrainer&) = delete;
  MatlabTrainer& operator=(const MatlabTrainer&) = delete;

  /// Trains for as long as the optimiser link lasts: it returns only by an error (the
  /// optimiser closing, or sending what is not a number or a number that is not finite
  /// or that a float cannot hold, the server link failing for good), which it lets out
  /// after stopping and joining the agent's threads.
  void Train();
  /// d + 0.1 d / t - (s - 0.1)^2; 0 for t below 0.0001 and, with a level-16 line, for a
  /// result that is not finite.
  float CalcFitness(float d, float t, float s);
  /// Writes f in the default number format and flushes.
  void SendFitness(double f);

  Player& player;
  rcss::net::Addr optimiserAddress;
  rcss::net::TCPSocket optimiserSocket;
  rcss::net::SocketReader optimiserIn;
  rcss::net::SocketWriter optimiserOut;

 private:
  void RunTrials();
  /// Connects the optimiser link, retrying once a second with a fresh socket; an agent
  /// that stops meanwhile is started again first.
  void ConnectOptimiser();
  /// Waits for the retry pause, or less when the agent stops.
  void WaitBeforeRetry();
  /// Joins the agent's threads, reconnects to the server and starts them again.
  void Reinitialize();
  /// Poses, beams and, unless the trial is run again, reads the next trajectory.
  void StartTrial(bool readTrajectory);
  /// One perception of a running trial: either ends it (fitness sent) or replays the
  /// trajectory once. True when the trial ended.
  bool MeasureTrial();
  void Pose();

  // The state of the training loop, main thread only.
  float t0_ = 0;
  float d_ = 0;  // the trial's last measured d
  bool sourceLogged_ = false;
  WalkMeasurement measurement_;
};
