#pragma once

#include "support/LoopbackListener.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/// A stand-in for the external optimiser, for tests: a TCP server on 127.0.0.1 on a
/// free port that speaks the optimiser's text protocol. The test sends trajectories
/// (3000 numbers separated by blanks, or fewer to cut one short), reads what the
/// trainer writes back and can close the connection early.
///
/// A fitness is written with no separator, so only its arrival bounds it: NextFitness
/// returns the bytes that arrived since its last call, once at least one has. The
/// trainer writes each fitness with one flush and then waits for a trajectory, so on
/// loopback the bytes of one fitness arrive together.
///
/// One background thread accepts and reads; sends and closes happen on the test's
/// thread. Waits take a timeout in seconds and report it as false or nullopt.
class FakeOptimiser {
 public:
  static constexpr double DEFAULT_TIMEOUT_S = 20;
  static constexpr int TRAJECTORY_NUMBERS = 3000;  // 500 rows of 6 joint angles

  /// Listens at once (on `port` when given, else a free one); throws
  /// std::runtime_error when it cannot.
  explicit FakeOptimiser(std::uint16_t port = 0);
  ~FakeOptimiser();
  FakeOptimiser(const FakeOptimiser&) = delete;
  FakeOptimiser& operator=(const FakeOptimiser&) = delete;

  std::uint16_t Port() const { return listener_.Port(); }

  /// The numbers as text, one blank between them and a newline after the last.
  static std::string Text(const std::vector<double>& numbers);
  /// 3000 numbers: row r (0..499) holds r + 0.5 * c for its column c (0..5), so every
  /// number says where it belongs.
  static std::vector<double> NumberedTrajectory();

  bool WaitForConnection(int count = 1, double timeoutS = DEFAULT_TIMEOUT_S);
  int ConnectionCount() const;
  /// Writes raw text to the latest connection; false when there is none or it failed.
  bool Send(const std::string& text);
  bool SendTrajectory(const std::vector<double>& numbers) { return Send(Text(numbers)); }
  /// The bytes received on the latest connection since the previous call, once at
  /// least one byte has arrived; nullopt on timeout.
  std::optional<std::string> NextFitness(double timeoutS = DEFAULT_TIMEOUT_S);
  /// Everything received on the latest connection.
  std::string Received() const;
  /// Closes the latest connection (FIN).
  bool Close();
  /// Waits until the latest connection has ended: the client closed it, or Close did.
  bool WaitForClosed(double timeoutS = DEFAULT_TIMEOUT_S);

 private:
  struct Connection {
    int fd = -1;
    std::string received;
    std::size_t taken = 0;
    bool closed = false;
  };

  void Run();

  LoopbackListener listener_;

  mutable std::mutex mutex_;  // guards every field below and each connection's fields
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<Connection> connections_;

  std::thread thread_;  // started last, joined first
};
