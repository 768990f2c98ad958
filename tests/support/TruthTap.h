#pragma once

#include "support/LoopbackListener.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A relay between an agent and the real server's agent port, for tests that need the
/// server's truth while the agent goes without it: the server runs with its
/// own-position sensor on, and the tap takes each "(mypos x y z)" out of the perception
/// before the agent sees it and keeps it with the perception's server time. The agent
/// then plays exactly as without the sensor ("myorien" and "ballpos" it ignores).
///
/// Listens on 127.0.0.1 on a free port; every connection the agent opens (a trainer
/// opens one per trial) gets a connection of its own to the server, opened only once
/// the agent's first frame (its scene) is in hand, and that frame goes out at once: a
/// sync-mode server builds a robot only if its scene arrives within a few cycles of the
/// connection, and otherwise waits for that robot for ever. Either side closing closes
/// both, as does a side that takes no bytes for 10 s. One background thread owns every
/// socket.
class TruthTap {
 public:
  struct Truth {
    double time;     // the perception's server time
    double x, y, z;  // the head centre, world frame
  };

  /// Listens at once; throws std::runtime_error when it cannot.
  explicit TruthTap(std::uint16_t serverPort);
  ~TruthTap();
  TruthTap(const TruthTap&) = delete;
  TruthTap& operator=(const TruthTap&) = delete;

  std::uint16_t Port() const { return listener_.Port(); }

  /// Every position taken out so far, in the order the server sent them.
  std::vector<Truth> Truths() const;

  /// Takes "(mypos ...)" out of one perception, recording it with the perception's
  /// time into `truths`. What has no "mypos" is returned unchanged.
  static std::string TakeOut(const std::string& perception, std::vector<Truth>& truths);

 private:
  struct Pair {
    int agent = -1;
    int server = -1;            // -1 until the agent's first frame is complete
    std::string fromAgent;      // the agent's bytes until then
    std::string fromServer;     // bytes of a frame not complete yet
  };

  void Run();
  // False when the connection must close.
  bool Relay(Pair& pair, bool fromAgent);
  // Holds the agent's bytes until its first frame is complete, then opens the server
  // link and sends them; false when the server cannot be reached.
  bool OpenWithFirstFrame(Pair& pair, const std::string& bytes);

  std::uint16_t serverPort_;
  LoopbackListener listener_;

  mutable std::mutex mutex_;  // guards stopping_ and truths_
  bool stopping_ = false;
  std::vector<Truth> truths_;

  std::vector<Pair> pairs_;  // the tap's thread only

  std::thread thread_;  // started last, joined first
};
