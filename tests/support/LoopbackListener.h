#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

// The listening end every loopback fixture (fake servers, fake optimiser) is built on:
// a socket on 127.0.0.1 and a wake event that the fixture's own thread polls beside it,
// so that the test side can hand it work or end it at any moment.
class LoopbackListener {
 public:
  // Port 0 takes a free port. `owner` names the fixture in the errors thrown.
  explicit LoopbackListener(const std::string& owner, std::uint16_t port = 0);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t Port() const { return port_; }

  // The first two entries of the owning thread's poll set.
  static constexpr std::size_t WAKE = 0;
  static constexpr std::size_t LISTEN = 1;
  std::vector<pollfd> PollSet() const;

  // Any thread: makes the owning thread's poll return.
  void Wake();
  // The owning thread, after its poll: takes a pending wake, so the next poll blocks again.
  void TakeWake();
  // The owning thread: the next waiting client with Nagle off, or -1.
  int Accept();

  // The length of a frame from its 4-byte big-endian header.
  static std::uint32_t ReadLength(const std::string& header);
  // Writes every byte to a connected socket, without SIGPIPE; false once the peer is gone.
  static bool SendAll(int fd, const std::string& bytes);

 private:
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::uint16_t port_ = 0;
};
