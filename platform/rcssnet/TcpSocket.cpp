#include "rcssnet/TcpSocket.h"

#include "rcssnet/SocketError.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace rcss::net {

TCPSocket::TCPSocket() { open(); }

TCPSocket::~TCPSocket() { close(); }

void TCPSocket::open() {
  close();
  // CLOEXEC: a program this process starts must not inherit the server link.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw MakeSocketError("Cannot open a TCP socket", errno);
  fd_.store(fd);
}

void TCPSocket::close() {
  const int fd = fd_.exchange(-1);
  connected_.store(false);
  if (fd >= 0) ::close(fd);
}

void TCPSocket::connect(const Addr& address) {
  const int fd = fd_.load();
  if (fd < 0) throw SocketError("Cannot connect to " + address.toString() + ": the socket is closed");
  const sockaddr_in& target = address.sockAddr();
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    int error = errno;
    if (error == EINTR || error == EINPROGRESS) {
      // An interrupted connect goes on in the background; wait for its outcome.
      pollfd waitFor{fd, POLLOUT, 0};
      while (::poll(&waitFor, 1, -1) < 0 && errno == EINTR) {
      }
      socklen_t length = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    }
    if (error != 0) throw MakeSocketError("Cannot connect to " + address.toString(), error);
  }
  // Frames are small and sent whole with one flush: waiting to coalesce them would
  // only add latency to every cycle.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  connected_.store(true);
}

void TCPSocket::shutdown() {
  const int fd = fd_.load();
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void TCPSocket::shutdownInput() {
  const int fd = fd_.load();
  if (fd >= 0) ::shutdown(fd, SHUT_RD);
}

Addr TCPSocket::getPeer() const {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd_.load(), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    throw MakeSocketError("Cannot get the peer address", errno);
  }
  return Addr(peer);
}

ssize_t TCPSocket::send(const char* data, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL: a peer that has gone must not kill the process with SIGPIPE.
    const ssize_t n = ::send(fd_.load(), data + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    sent += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(sent);
}

ssize_t TCPSocket::recv(char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(fd_.load(), data, size, 0);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace rcss::net
