#pragma once

#include "rcssnet/TcpSocket.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <vector>

namespace rcss::net {

/// Input and output stream types of the socket layer. They are the standard stream
/// types themselves, so code that reads or writes "a socket stream" can be handed any
/// stream (a string stream in a test); SocketReader and SocketWriter are the ones
/// that run over a socket.
using ISocketStream = std::istream;
using OSocketStream = std::ostream;

/// A stream buffer over a TCPSocket it does not own, with its own input and output
/// areas. Reading refills from the socket (end of stream or an error ends the input);
/// writing hands the bytes to the socket when the area is full or on flush, and a
/// failed write makes the stream bad. The socket may be closed and reopened beneath
/// it; `discard` then drops what is buffered of the old connection.
class SocketStreamBuf : public std::streambuf {
 public:
  static constexpr std::size_t DEFAULT_BUFFER_SIZE = 8192;

  explicit SocketStreamBuf(TCPSocket& socket, std::size_t bufferSize = DEFAULT_BUFFER_SIZE);
  SocketStreamBuf(const SocketStreamBuf&) = delete;
  SocketStreamBuf& operator=(const SocketStreamBuf&) = delete;

  /// Drops unread input and unsent output.
  void discard();

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsgetn(char* data, std::streamsize count) override;

 private:
  bool SendPending();

  TCPSocket& socket_;
  std::vector<char> input_;
  std::vector<char> output_;
};

/// An input stream over a socket with its own buffer (8192 bytes unless told).
/// One reading thread at a time.
class SocketReader : public std::istream {
 public:
  explicit SocketReader(TCPSocket& socket,
                        std::size_t bufferSize = SocketStreamBuf::DEFAULT_BUFFER_SIZE);
  /// Clears the error state and drops unread input, e.g. after a reconnect.
  void reset();

 private:
  SocketStreamBuf buffer_;
};

/// An output stream over a socket with its own buffer (8192 bytes unless told).
/// Bytes reach the socket on flush or when the buffer is full. One writing thread at
/// a time.
class SocketWriter : public std::ostream {
 public:
  explicit SocketWriter(TCPSocket& socket,
                        std::size_t bufferSize = SocketStreamBuf::DEFAULT_BUFFER_SIZE);
  /// Clears the error state and drops unsent output, e.g. after a reconnect.
  void reset();

 private:
  SocketStreamBuf buffer_;
};

}  // namespace rcss::net
