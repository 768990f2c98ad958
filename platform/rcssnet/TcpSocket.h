#pragma once

#include "rcssnet/Addr.h"

#include <sys/types.h>

#include <atomic>
#include <cstddef>

namespace rcss::net {

/// A TCP client socket that owns its descriptor. Construction opens it; `close` and
/// `open` give a fresh, unconnected socket in the same object, so streams built over
/// it keep working after a reconnect.
///
/// Threads: one thread may be inside `recv` while another is inside `send`, and
/// `shutdown` may be called from any thread to end a blocked `recv`. `open`, `close`
/// and `connect` must not run while another thread uses the socket.
class TCPSocket {
 public:
  /// Opens a stream socket; throws SocketError when the system refuses.
  TCPSocket();
  ~TCPSocket();
  TCPSocket(const TCPSocket&) = delete;
  TCPSocket& operator=(const TCPSocket&) = delete;

  /// Closes whatever is open and opens a fresh socket; throws SocketError.
  void open();
  /// Closes the socket; reads and writes fail afterwards. Safe to repeat.
  void close();
  /// Connects to `address`; throws SocketError naming it on failure.
  void connect(const Addr& address);
  /// Ends both directions without releasing the descriptor: a `recv` blocked in
  /// another thread returns end of stream at once.
  void shutdown();
  /// Ends the input direction only: a `recv` blocked in another thread returns end of
  /// stream at once, and later ones too, while `send` still works.
  void shutdownInput();

  bool isOpen() const { return fd_.load() >= 0; }
  bool isConnected() const { return connected_.load(); }
  /// The connected peer's address; throws SocketError when there is none (not
  /// connected, or the connection was reset).
  Addr getPeer() const;
  int getFD() const { return fd_.load(); }

  /// Sends all of `size` bytes, never raising SIGPIPE. Returns the bytes sent, or -1
  /// with errno set when the connection failed first.
  ssize_t send(const char* data, std::size_t size);
  /// Receives at most `size` bytes: > 0 bytes read, 0 at the end of the stream, -1 on
  /// an error (errno set). Retries when a signal interrupts it.
  ssize_t recv(char* data, std::size_t size);

 private:
  // Atomic because a thread blocked in recv reads it while another shuts it down.
  std::atomic<int> fd_{-1};
  std::atomic<bool> connected_{false};
};

}  // namespace rcss::net
