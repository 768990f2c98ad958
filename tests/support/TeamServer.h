#pragma once

#include "runtime/geometry/VectorTypes.h"

#include "support/LoopbackListener.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A stand-in for the simulation server with a game on it, for tests of players that
/// play together: several clients on 127.0.0.1 (a free port), in lockstep as a server
/// in sync mode, each seeing the field from its own pose and hearing what the others
/// said as the real server relays it.
///
/// - A client joins with its scene message and gets a perception every cycle from the
///   next one on. Its init "(init (unum 0)(teamname T))" gives it the next free
///   uniform number of team T (or the one it asks for); the first team to send an init
///   plays on the left. It is placed at its start pose (SetStartPose) and told its
///   number and side once, in the next game state.
/// - Lockstep: a cycle goes out once every client that sent its init has answered each
///   perception sent to it since with a frame holding "(syn)", or once the answer time
///   has passed (counted in LateCycles), and not before the shortest cycle time. Clients
///   must run in sync mode. With no client that has sent its init, cycles go out every
///   20 ms.
/// - Perception of one cycle: time (20 ms per cycle), game state (game time runs in
///   every play mode but BeforeKickOff), gyroscope and accelerometer at rest, the 22
///   hinge joints, and a vision of the flags, posts, ball and other players within the
///   view cone, in the client's own frame, through SyntheticView.
/// - Joints: each received effector velocity (rad/s) turns the joint by v * 0.02 s
///   every cycle until the next command for it.
/// - Hearing: "(say MSG)" in the answer to cycle N is heard in cycle N + 2 as
///   "(hear TEAM GAMETIME self MSG)" by the speaker and "(hear TEAM GAMETIME DIR MSG)"
///   by every other client, TEAM the speaker's team, DIR the direction of the speaker
///   in the hearer's own field frame, degrees. MSG is the say's first word, at most 20
///   characters (a longer one is not relayed). A hearer hears at most one message per
///   speaking team every 2 cycles (a capacity of 2, each heard message costs 2, each
///   cycle gives 1 back); its own messages cost nothing. Scripted speakers
///   (AddSpeaker) take part like clients that only speak.
/// - "(beam X Y R)" puts the robot at (X, Y) of its own frame, heading R degrees, in
///   every play mode.
///
/// One background thread owns every socket and runs the game; the test's calls take the
/// lock, and changes apply from the next cycle. Every wait has a timeout.
class TeamServer {
 public:
  static constexpr double DEFAULT_TIMEOUT_S = 60;
  static constexpr double CYCLE_S = 0.02;

  struct Options {
    /// Lockstep: the longest wait for the clients' answers before a cycle goes anyway.
    double answerTimeoutS = 5;
    /// The shortest cycle. 0 runs as fast as the answers come; the real server's 0.02
    /// leaves the players' deciding threads, which no answer waits for, time to think.
    double minCycleS = 0;
    /// Half the width of the view cone, degrees, horizontally; 180 sees everything.
    float viewHalfAngleDeg = 60;
    /// Play mode at the start, by its server name.
    std::string playMode = "BeforeKickOff";
    /// Ball centre in the world frame (the left team's own frame).
    Vector3D ball{0, 0, 0.04f};
  };

  /// One said message, as received.
  struct Said {
    int cycle = 0;  // the cycle whose perception it answered
    std::string team;
    int unum = 0;
    std::string text;  // the say's first word
  };

  /// One beam, as received.
  struct Beamed {
    int cycle = 0;
    std::string team;
    int unum = 0;
    float x = 0, y = 0, rotationDeg = 0;  // own frame
  };

  /// A client that has sent its init.
  struct Member {
    std::string team;
    int unum = 0;
    bool left = true;
    int initCycle = 0;  // the cycle current when its init arrived
  };

  /// Listens at once; throws std::runtime_error when it cannot.
  explicit TeamServer(const Options& options);
  TeamServer() : TeamServer(Options()) {}
  /// Stops the game, closes every socket and joins the thread.
  ~TeamServer();
  TeamServer(const TeamServer&) = delete;
  TeamServer& operator=(const TeamServer&) = delete;

  std::uint16_t Port() const { return listener_.Port(); }

  // ---- The game, from the next cycle on ----------------------------------------------

  /// By server name: "BeforeKickOff", "PlayOn", "Goal_Left", ...
  void SetPlayMode(const std::string& serverName);
  /// World frame.
  void SetBall(const Vector3D& ball);
  /// Where a client of `team` with number `unum` appears when its init arrives: own
  /// frame, heading in degrees (0 toward the opponent goal). Default (-2 * unum, -5, 0).
  void SetStartPose(const std::string& team, int unum, float x, float y, float headingDeg);
  /// A scripted speaker at a world-frame point that says `text` every cycle.
  void AddSpeaker(const std::string& team, const Vector3D& worldPosition, const std::string& text);
  /// Closes every client connection, as a server that ends.
  void CloseAll();

  // ---- What happened ------------------------------------------------------------------

  /// The cycle whose perception went out last (1 is the first).
  int Cycle() const;
  /// Waits until cycle `cycle` has gone out.
  bool WaitForCycle(int cycle, double timeoutS = DEFAULT_TIMEOUT_S);
  /// Waits until `count` clients have sent their init.
  bool WaitForMembers(std::size_t count, double timeoutS = DEFAULT_TIMEOUT_S);
  /// Waits until every client has closed its connection.
  bool WaitForAllClosed(double timeoutS = DEFAULT_TIMEOUT_S);
  /// Waits, cycle by cycle, until `done` holds; false when it does not within `cycles`
  /// more cycles. `done` is called without the lock, so it may ask the server.
  template <class Done>
  bool WaitCycles(int cycles, Done done) {
    const int end = Cycle() + cycles;
    for (int c = Cycle(); c <= end; ++c) {
      if (done()) return true;
      if (!WaitForCycle(c + 1)) return false;
    }
    return done();
  }
  std::vector<Member> Members() const;
  std::vector<Said> Says() const;
  std::vector<Beamed> Beams() const;
  /// Cycles that went out after the answer time, without every answer.
  int LateCycles() const;
  /// Every frame a member sent, in order.
  std::vector<std::string> Frames(const std::string& team, int unum) const;

 private:
  struct Client;
  struct Speaker;

  void Run();
  void AcceptOne();
  void ReadFrom(Client& client);
  void HandleFrame(Client& client, const std::string& frame);
  void HandleInit(Client& client, const std::string& frame);
  void Close(Client& client);
  bool CycleDue(std::chrono::steady_clock::time_point now) const;
  int PollTimeoutMs(std::chrono::steady_clock::time_point now) const;
  void SendCycle();
  std::string Perception(Client& client, const std::vector<std::string>& hearItems);
  std::vector<std::string> HearItems(Client& client);
  Vector3D OwnFrame(const Client& client, const Vector3D& world) const;

  const Options options_;
  LoopbackListener listener_;

  mutable std::mutex mutex_;  // guards every field below
  std::condition_variable changed_;
  bool stopping_ = false;
  bool closeRequested_ = false;
  std::string playMode_;
  Vector3D ball_;
  std::map<std::pair<std::string, int>, std::pair<Vector3D, float>> startPoses_;
  std::vector<std::unique_ptr<Speaker>> speakers_;
  std::vector<std::unique_ptr<Client>> clients_;  // in the order connected
  std::string leftTeam_;
  int cycle_ = 0;
  float gameTime_ = 0;
  int lateCycles_ = 0;
  std::chrono::steady_clock::time_point cycleSent_;
  std::vector<Said> says_;
  std::vector<Beamed> beams_;
  // Messages to be heard, by the cycle they are heard in.
  struct Pending {
    int heardCycle = 0;
    std::string team;
    const Client* speaker = nullptr;  // null for a scripted speaker
    Vector3D position;                // world frame, when said
    std::string text;
  };
  std::vector<Pending> pending_;

  std::thread thread_;  // started last, joined first
};
