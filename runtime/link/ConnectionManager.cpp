#include "runtime/link/ConnectionManager.h"

#include "runtime/link/LinkError.h"
#include "runtime/link/Printable.h"

#include "rcssnet/SocketError.h"
#include "runtime/logging/Logger.h"

#include <algorithm>
#include <array>
#include <ios>
#include <string>

ConnectionManager::ConnectionManager() : input_(socket_), output_(socket_) {
  input_.exceptions(std::ios::badbit | std::ios::eofbit | std::ios::failbit);
}

ConnectionManager::~ConnectionManager() { socket_.close(); }

void ConnectionManager::Connect(const rcss::net::Addr& address) {
  socket_.connect(address);
  peer_ = address;
}

void ConnectionManager::Disconnect() { socket_.close(); }

void ConnectionManager::Reconnect() {
  // Cleared on every way out, so that a failed reconnect never leaves Send and
  // Receive silently idle.
  struct ClearOnExit {
    std::atomic<bool>& flag;
    ~ClearOnExit() { flag.store(false); }
  };
  if (!peer_) throw rcss::net::SocketError("Cannot reconnect: the link was never connected");
  reconnecting_.store(true);
  ClearOnExit clear{reconnecting_};
  socket_.close();
  // Nothing of the old connection may be read as the start of the new one.
  input_.reset();
  output_.reset();
  socket_.open();
  socket_.connect(*peer_);
}

void ConnectionManager::Shutdown() { socket_.shutdown(); }

void ConnectionManager::ShutdownReading() { socket_.shutdownInput(); }

void ConnectionManager::Send(const std::string& message) {
  if (reconnecting_.load()) return;
  MessageComposer(5) << "Sending: " << message;
  const auto length = static_cast<std::uint32_t>(message.size());
  const char header[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                          static_cast<char>(length >> 8), static_cast<char>(length)};
  output_.write(header, sizeof header);
  output_.write(message.data(), static_cast<std::streamsize>(message.size()));
  output_.flush();
}

std::string ConnectionManager::Receive() {
  if (reconnecting_.load()) return "";
  char header[4];
  ReadExactly(header, sizeof header, 0);
  const auto byte = [&header](int i) { return std::uint32_t{static_cast<unsigned char>(header[i])}; };
  const std::uint32_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
  if (length > MAX_MESSAGE_SIZE) {
    MessageComposer(2) << "Incorrect message size!";
    if (length > MAX_DRAINED_SIZE) {
      // No server frames that much: the peer speaks something else ("HTTP/1.1 400 ..."
      // reads as 1.2 GB). Show what it sent, as far as it is here already.
      std::array<char, SHOWN_BYTES> more;  // with the header, enough to show a cut
      const std::streamsize extra = input_.readsome(more.data(), more.size());
      const std::string received = std::string(header, sizeof header) + std::string(more.data(), extra);
      // Leave the stream bad so that later reads fail too, then say why.
      try {
        input_.setstate(std::ios::badbit);
      } catch (const std::ios_base::failure&) {
      }
      throw LinkError(LinkError::Kind::BROKEN, "Received \"" + Printable(received, SHOWN_BYTES) +
                                                   "\", which is no frame (length " + std::to_string(length) +
                                                   "): the peer is no simulation server");
    }
    // Drained in chunks with read: istream::ignore looks one byte past the count, which
    // blocks until the server's next frame and leaves this one unanswered until then.
    std::array<char, 1024> scratch;
    for (std::uint32_t left = length; left > 0;) {
      const std::uint32_t chunk = std::min<std::uint32_t>(left, scratch.size());
      ReadExactly(scratch.data(), chunk, length);
      left -= chunk;
    }
    return "";
  }
  if (reconnecting_.load()) return "";
  // One byte more than the longest payload, for the terminating zero.
  std::array<char, MAX_MESSAGE_SIZE + 1> buffer;
  ReadExactly(buffer.data(), length, length);
  buffer[length] = '\0';
  MessageComposer(5) << "Received: " << buffer.data();
  return std::string(buffer.data());
}

void ConnectionManager::ReadExactly(char* data, std::uint32_t count, std::uint32_t frameLength) {
  try {
    input_.read(data, count);
  } catch (const std::ios_base::failure&) {
    // The stream library's own text says nothing about the link; say what happened.
    if (frameLength == 0 && input_.gcount() == 0) {
      throw LinkError(LinkError::Kind::CLOSED, "The server closed the connection");
    }
    throw LinkError(LinkError::Kind::BROKEN,
                    "The server closed the connection inside " +
                        (frameLength == 0 ? std::string("a frame's length")
                                          : "a frame of " + std::to_string(frameLength) + " bytes"));
  }
}
