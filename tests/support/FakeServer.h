#pragma once

#include "support/LoopbackListener.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

/// A stand-in for the simulation server, for tests: listens on 127.0.0.1 on a free
/// port, speaks the framed protocol (4-byte big-endian length, then the payload),
/// records every frame each client sends, and sends what the test asks, including
/// malformed frames, split and coalesced writes, a close or a reset. It can replay a
/// script of perceptions, timed or one per "(syn)" received, as a server in sync mode.
///
/// One background thread owns every socket; the test's calls hand it their work and
/// wait for it. All waits take a timeout in seconds (generous by default) and report
/// a timeout as false or nullopt instead of blocking a failing test for ever.
///
/// Operations without a connection index act on the latest accepted connection; the
/// sending ones first wait for a client to connect.
class FakeServer {
 public:
  static constexpr double DEFAULT_TIMEOUT_S = 20;

  /// Perceptions to replay on the latest connection.
  struct Script {
    enum class Pacing {
      TIMED,   // one every `interval`
      PER_SYN  // the first at once, then one per received frame containing "(syn)"
    };
    std::vector<std::string> perceptions;
    Pacing pacing = Pacing::PER_SYN;
    std::chrono::milliseconds interval{20};
    /// Wait for the client's first frame (its scene message) before the first perception.
    bool startOnFirstFrame = true;
    /// Perceptions sent together in one write at the start. A sync-mode server counts a
    /// new robot as answered for its first cycles, so perceptions pile up for an agent
    /// that starts slowly; after them the pacing goes on.
    /// With `generate`, that many perceptions are made in a row.
    std::size_t pileUpAtStart = 1;
    /// Close the connection (FIN) once the last perception is sent.
    bool closeWhenDone = false;
    /// When set, makes each perception in place of `perceptions`, on the server's
    /// thread: it is given the client frames received since the last perception (the
    /// one that released this perception included) and returns the next perception,
    /// or nullopt to end the script.
    std::function<std::optional<std::string>(const std::vector<std::string>& received)> generate;
  };

  /// Listens at once; throws std::runtime_error when it cannot.
  FakeServer();
  /// Stops the background thread and closes every socket.
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::uint16_t Port() const { return listener_.Port(); }
  static std::string Host() { return "127.0.0.1"; }

  /// The 4-byte big-endian length.
  static std::string Header(std::uint32_t length);
  /// Header plus payload.
  static std::string Frame(const std::string& payload);
  /// One message per line, as the recorded perception files hold them; empty lines
  /// are skipped. Throws std::runtime_error when the file cannot be read.
  static std::vector<std::string> LoadPerceptions(const std::string& fileName);

  /// Waits until `count` connections have been accepted in all.
  bool WaitForConnection(int count = 1, double timeoutS = DEFAULT_TIMEOUT_S);
  int ConnectionCount() const;

  /// The next frame of the latest connection that this call has not returned yet, in
  /// arrival order; nullopt when none arrives in time (or the client closed first).
  std::optional<std::string> NextFrame(double timeoutS = DEFAULT_TIMEOUT_S);
  /// Skips frames until one containing `text` and returns it.
  std::optional<std::string> NextFrameContaining(const std::string& text,
                                                 double timeoutS = DEFAULT_TIMEOUT_S);
  /// Every frame received on a connection so far (0 is the first; -1 the latest).
  std::vector<std::string> Frames(int connection = -1) const;
  /// Waits until the client has closed the latest connection (end of stream or reset).
  bool WaitForClientClose(double timeoutS = DEFAULT_TIMEOUT_S);

  /// Each returns whether everything was written to the latest connection.
  bool Send(const std::string& payload);
  bool SendRaw(const std::string& bytes);
  /// Several frames in one write.
  bool SendCoalesced(const std::vector<std::string>& payloads);
  /// One frame cut into `pieces` writes (the header itself is cut too), with a short
  /// pause between them so the client sees them arrive apart.
  bool SendSplit(const std::string& payload, int pieces,
                 std::chrono::milliseconds gap = std::chrono::milliseconds(5));
  /// Closes the latest connection normally (FIN).
  bool Close();
  /// Aborts the latest connection (RST), as a crashed server would.
  bool Reset();

  /// Starts replaying on the latest connection; replaces any script still running.
  bool Play(const Script& script);
  /// Waits until every perception of the script has been sent.
  bool WaitForScriptEnd(double timeoutS = DEFAULT_TIMEOUT_S);
  /// Perceptions of the current script sent so far.
  std::size_t PerceptionsSent() const;

 private:
  struct Connection;
  struct ScriptState;

  void Run();
  bool Execute(std::function<bool()> work, double timeoutS = DEFAULT_TIMEOUT_S);
  void AcceptOne();
  void ReadFrom(Connection& connection);
  void ShutConnection(Connection& connection, bool reset);
  bool WriteAll(Connection& connection, const std::string& bytes);
  Connection* Latest();
  const Connection* LatestLocked() const;
  /// Sends the script's next `count` perceptions in one write.
  void ScriptSendNext(std::size_t count = 1);
  int ScriptTimeoutMs();

  LoopbackListener listener_;

  mutable std::mutex mutex_;  // guards every field below
  std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<std::packaged_task<bool()>> work_;
  // Connections in the order accepted. The background thread alone adds to it and
  // alone touches the sockets; tests read frames and flags under the lock.
  std::vector<std::unique_ptr<Connection>> connections_;
  std::unique_ptr<ScriptState> script_;

  std::thread thread_;  // started last, joined first
};
