#pragma once

#include "rcssnet/Addr.h"
#include "rcssnet/SocketStream.h"
#include "rcssnet/TcpSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

/// One TCP link carrying framed messages: a 4-byte big-endian length, then exactly
/// that many bytes of S-expression text. The agent holds one to the simulation server;
/// the trainer-command link derives from it.
///
/// Threads: `Receive` is called by the perception thread only. `Send` may be called by
/// several threads, but never two at once: callers serialise their sends (the agent's
/// command lock). `Reconnect`, `Connect` and `Disconnect` run while no other thread is
/// inside `Send` or `Receive`; the reconnecting flag only turns away calls that start
/// meanwhile. `Shutdown` may be called from any thread.
class ConnectionManager {
 public:
  /// Largest payload accepted; a longer frame is dropped.
  static constexpr std::uint32_t MAX_MESSAGE_SIZE = 6000;
  /// Longer frames are read and thrown away to stay on frame boundaries; a length
  /// beyond this is no frame at all, and the link is taken as broken.
  static constexpr std::uint32_t MAX_DRAINED_SIZE = 1u << 20;

  /// Opens the socket (not connected); throws the socket layer's error.
  ConnectionManager();
  virtual ~ConnectionManager();
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  /// Connects to `address` and remembers it for Reconnect; throws the socket layer's
  /// error naming the address.
  void Connect(const rcss::net::Addr& address);
  /// Closes the socket.
  void Disconnect();
  /// Closes, reopens and connects again to the address given to Connect, dropping
  /// everything buffered of the old connection. Throws the socket layer's error on
  /// failure; the link is then unusable until a later Reconnect succeeds, and Send and
  /// Receive report that instead of waiting.
  void Reconnect();
  /// Ends a Receive blocked in another thread (it raises the stream error). The link
  /// stays unusable until Reconnect.
  void Shutdown();
  /// Ends a Receive blocked in another thread, and every later one, as Shutdown does,
  /// but Send still works. Undone by Reconnect. Any thread.
  void ShutdownReading();

  /// Sends one frame. Dropped while reconnecting. Write errors are not reported here:
  /// a broken link shows at the next Receive.
  void Send(const std::string& message);
  /// One message: the frame's text up to its first zero byte. Empty while reconnecting
  /// and for a frame longer than MAX_MESSAGE_SIZE (logged at level 2). Throws LinkError
  /// (a std::ios_base::failure): CLOSED at the end of the stream between frames (or a
  /// read error), BROKEN when the stream ends inside a frame or a length is beyond
  /// MAX_DRAINED_SIZE; its text says what was received.
  std::string Receive();

  bool IsReconnecting() const { return reconnecting_.load(); }

 private:
  /// Bytes of what was received that a broken link's error shows at most.
  static constexpr std::size_t SHOWN_BYTES = 80;

  /// Reads exactly `count` bytes or throws LinkError: of a frame's length when
  /// `frameLength` is 0, else of the payload of a frame that long.
  void ReadExactly(char* data, std::uint32_t count, std::uint32_t frameLength);

  // Written by the thread that reconnects, read by the sending and receiving threads.
  std::atomic<bool> reconnecting_{false};
  rcss::net::TCPSocket socket_;
  rcss::net::SocketReader input_;
  rcss::net::SocketWriter output_;
  // The peer of a reset socket cannot be asked for its address, which is exactly when
  // a reconnect is needed; so the address given to Connect is kept.
  std::optional<rcss::net::Addr> peer_;
};
