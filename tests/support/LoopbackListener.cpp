/*
 * Opens a loopback TCP socket and an eventfd, and offers the helpers a polling thread needs around
 * them. That thread polls PollSet, then calls TakeWake or Accept for whichever entry is ready,
 * while other threads interrupt it through Wake. Accepted sockets belong to the caller; the two
 * descriptors here are closed by the destructor.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

LoopbackListener::LoopbackListener(const std::string& owner, std::uint16_t port) {
  const auto failure = [&owner](const std::string& what) {
    return std::runtime_error(owner + ": " + what + ": " + std::strerror(errno));
  };
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) throw failure("socket");
  const int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 16) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The message is built before close, which could overwrite errno. The constructor closes the
    // socket itself because no destructor runs when it throws.
    const std::runtime_error error = failure("listen on 127.0.0.1");
    close(listenFd_);
    throw error;
  }
  // With port 0 the system chose the number, and getsockname has just filled it in.
  port_ = ntohs(address.sin_port);
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    const std::runtime_error error = failure("eventfd");
    close(listenFd_);
    throw error;
  }
}

LoopbackListener::~LoopbackListener() {
  close(listenFd_);
  close(wakeFd_);
}

std::vector<pollfd> LoopbackListener::PollSet() const {
  return {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
}

void LoopbackListener::Wake() {
  const std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing to do on failure.
  [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

void LoopbackListener::TakeWake() {
  std::uint64_t count = 0;
  // One read resets the counter, so several wakes before it count as one.
  [[maybe_unused]] const ssize_t n = read(wakeFd_, &count, sizeof count);
}

int LoopbackListener::Accept() {
  const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return -1;
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::uint32_t LoopbackListener::ReadLength(const std::string& header) {
  // The cast through unsigned char stops bytes above 127 from being sign-extended. The header must
  // hold at least 4 bytes; 0, 0, 1, 2 gives 258.
  const auto byte = [&header](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(header[i])}; };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

bool LoopbackListener::SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // send may take only part of the data, so the loop goes on from the first unsent byte.
    sent += static_cast<std::size_t>(n);
  }
  return true;
}
