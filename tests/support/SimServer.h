#pragma once

#include "support/ProcessRunner.h"

#include <cstdint>
#include <string>

#include <sys/types.h>

/// The real simulation server, for the few tests that prove the programs on it where
/// one is installed. CI has none: SIM_PREFIX names an install prefix (with
/// bin/rcssserver3d), and without one Installed() is false and those tests skip.
///
/// The server runs through its launcher script (SIMSERVER, by default
/// ../shared/sim/simserver.sh from the project's root) in sync mode on the 18 x 12
/// field, with or without the robot's own-position sensor ("mypos"), on SIM_AGENT_PORT
/// and SIM_MONITOR_PORT (unless set, a free pair from 20000 up, one per test process),
/// its output in a file of its own run directory. The server ignores SIGTERM and may
/// hang after SIGINT once an agent has been connected, so it is stopped by SIGINT and,
/// after a grace, SIGKILL.
class SimServer {
 public:
  static bool Installed();
  static std::uint16_t AgentPort();
  static std::uint16_t MonitorPort();

  /// Starts the server and waits until it listens; throws std::runtime_error when it
  /// ends or does not listen within 20 s.
  explicit SimServer(bool myPosition);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  /// The server's own output so far.
  std::string Output() const;

 private:
  void Stop();

  TempDir runDir_;
  pid_t pid_ = -1;
};
