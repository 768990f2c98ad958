#pragma once

#include "support/FakeServer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

/// A simulation server for the trainers' tests, on top of FakeServer: a fresh robot on
/// every connection, answered as a server in sync mode answers (one perception for the
/// scene message, the init message and every frame holding "(syn)"; the agent must run
/// in sync mode).
///
/// The robot is a small plant: each joint's angle follows the last velocity sent to it
/// (degrees += rad/s * 0.02 s * 180 / pi per perception), a beam places it upright, it
/// walks forward a set step (1 mm) for every walking frame, and after a set number of
/// such frames it falls: "mypos" (when on) reports a low height and the accelerometer
/// a body lying on its side. Time goes on across connections, as the real server's
/// does.
///
/// One background thread serves; the test reads the recorded frames through Server().
class TrialServer {
 public:
  /// Which frames walk the robot (and so, after enough of them, fell it).
  enum class Walking {
    /// Frames with leg-pitch commands and no arm command: the pattern generator's.
    LEGS_ONLY,
    /// Every frame after a beam, from the connection's second beam on: the
    /// external-optimiser trainer beams once when it starts and then once before each
    /// replay, after its pose.
    AFTER_TRIAL_BEAM
  };

  struct Options {
    /// Sends "(See (mypos x y z))" with every third perception.
    bool mypos = true;
    /// Walking frames since the last beam (a beam stands the robot up) before the robot
    /// falls; -1 never.
    int fallAfterLegFrames = 20;
    Walking walking = Walking::LEGS_ONLY;
    /// Closes the first connection after this many walking frames, as a server that
    /// drops the link in mid-trial; -1 never.
    int dropAfterLegFrames = -1;
    /// Metres the robot goes forward per walking frame.
    float stepM = 0.001f;
  };

  static constexpr float STANDING_HEIGHT_M = 0.35f;
  static constexpr float FALLEN_HEIGHT_M = 0.1f;

  /// When `walkingStarted` is given, frames walk only once it holds: a test that must
  /// see the trainer walk before the fall keeps a slow trainer thread from finding the
  /// robot already down. It is called on the serving thread.
  explicit TrialServer(Options options, std::function<bool()> walkingStarted = {});
  ~TrialServer();
  TrialServer(const TrialServer&) = delete;
  TrialServer& operator=(const TrialServer&) = delete;

  FakeServer& Server() { return server_; }
  std::uint16_t Port() const { return server_.Port(); }
  /// Perceptions sent so far, over all connections.
  int PerceptionsSent() const { return sent_; }

 private:
  void Run();
  std::string Perception(bool vision) const;
  void Absorb(const std::string& frame);

  const Options options_;
  const std::function<bool()> walkingStarted_;
  FakeServer server_;
  // Serving thread only.
  float time_ = 10.0f;
  std::array<float, 22> angles_{};
  std::array<float, 22> velocities_{};
  float x_ = -9.0f;
  float y_ = 0.0f;
  int legFrames_ = 0;
  int beams_ = 0;  // on this connection
  bool dropped_ = false;
  std::atomic<int> sent_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // started last, joined first
};
