#pragma once

#include "support/FakeServer.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// The physics of one robot's joints for the fake server, so that motion tests can close
/// the loop: every joint velocity the agent sends becomes the joint angle the server
/// reports, with the real server's timing (../shared/server.md section 5):
/// - a received effector velocity holds until the next command for that joint;
/// - each cycle the server applies the frames received since its last perception, sends
///   the perception computed at the end of the previous cycle, steps the joints
///   (angle += v * 0.02 s) and computes the next perception; so a reply to perception k
///   shows first in perception k + 2.
/// Velocities are taken in radians per second, as the real server takes them, and the
/// angles reported in degrees. An angle stops at its joint's limits (default +-180).
///
/// Besides the joints a test scripts the accelerometer (and so the fall state), the play
/// mode, the ball and the landmarks the robot sees, and may install a rule that runs
/// once per cycle on the server's thread and may change any of it, for example "ACC
/// reads a fall until the arms reach the pose".
///
/// A test may hold the plant at a number of perceptions, so that the server's time goes
/// on only as far as the test lets it, whatever the machine's load: the server's thread
/// then waits in NextPerception until the hold is moved on or released. Release it before
/// the server is closed or goes, as the server's thread is needed for that.
///
/// Thread-safe: the test thread scripts and reads while the server's thread makes
/// perceptions; one mutex guards the state.
class JointPlant {
 public:
  static constexpr int JOINTS = 22;  // numbered as NaoBot::Joint
  static constexpr double CYCLE_S = 0.02;
  /// How long a hold keeps the server's thread at most: after that the plant runs on
  /// (and says so), so a test that forgets to move or release it is slow, never stuck.
  static constexpr std::chrono::seconds HOLD_TIMEOUT{30};

  /// What a cycle's rule may read and change.
  struct State {
    std::array<double, JOINTS> angleDeg{};
    std::array<double, JOINTS> velocity{};  // last received, rad/s
    std::array<double, 3> acc{0, 0, 9.81};  // m/s^2, torso
    std::array<double, 3> gyr{0, 0, 0};     // degrees/s, torso
    std::string playMode = "PlayOn";
    /// Items of the See expression by name ("B", "F1L", "G2R", ...), each the text after
    /// the name, e.g. "(pol 1.5 -10 -30)". Sent in every `visionEvery`-th perception.
    std::vector<std::pair<std::string, std::string>> seen;
    std::uint64_t cycle = 0;  // perceptions sent so far
  };
  using Rule = std::function<void(State&)>;

  JointPlant();

  /// A script that plays this plant on a fake server's connection (one perception per
  /// "(syn)" received, or one every 20 ms when `timed`), for at most `limit` perceptions.
  FakeServer::Script Script(bool timed = false, std::size_t limit = 100000);

  // Scripting; any thread.
  void SetAngle(int joint, double degrees);
  void SetLimits(int joint, double minDeg, double maxDeg);
  void SetAcc(double x, double y, double z);
  void SetGyr(double x, double y, double z);
  void SetPlayMode(const std::string& name);
  /// Adds or replaces a seen item, e.g. SetSeen("B", 1.5, -10, -30); "pol" figures are
  /// distance (m), horizontal and vertical angle (degrees).
  void SetSeen(const std::string& name, double distance, double horizontalDeg, double verticalDeg);
  void ClearSeen();
  /// Vision in every n-th perception (the server's default is 3; 1 is every perception).
  void SetVisionEvery(int n);
  /// Server time of the first perception (s).
  void SetStartTime(double seconds);
  void SetRule(Rule rule);
  /// The plant sends no more than `perceptions` perceptions in all until the hold is
  /// moved on or released; a number already passed holds it at once.
  void HoldAt(std::uint64_t perceptions);
  /// Lets the plant run freely again; wakes a held server's thread at once.
  void Release();

  // Reading; any thread.
  double Angle(int joint) const;
  State Snapshot() const;
  /// Perceptions sent so far.
  std::uint64_t Cycles() const;

  /// One server cycle (what the script runs on the server's thread): applies the
  /// frames received since the last perception, returns the perception computed at the
  /// end of the last cycle, steps the joints and computes the next one. Nullopt once
  /// `limit` perceptions were sent.
  std::optional<std::string> NextPerception(const std::vector<std::string>& received,
                                            std::size_t limit = 100000);

  /// The effector velocities in one client frame, by joint ("(he1 0.5)(rae1 -2)(syn)").
  /// Unknown effectors and other commands are skipped.
  static std::vector<std::pair<int, double>> ParseVelocities(const std::string& frame);

 private:
  std::string PerceptionLocked() const;

  std::condition_variable holdMoved_;  // the hold was moved on or released
  mutable std::mutex mutex_;           // guards every field below
  std::optional<std::uint64_t> holdAt_;  // no hold when empty
  State state_;
  std::array<double, JOINTS> minDeg_;
  std::array<double, JOINTS> maxDeg_;
  Rule rule_;
  int visionEvery_ = 3;
  double startTime_ = 10.0;
  std::optional<std::string> next_;  // computed at the end of the last cycle
};
