#include "runtime/link/ConnectionManager.h"

#include "rcssnet/SocketError.h"
#include "runtime/logging/Logger.h"

#include <algorithm>
#include <array>
#include <ios>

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
  unsigned char header[4];
  input_.read(reinterpret_cast<char*>(header), sizeof header);
  const std::uint32_t length = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                               (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
  if (length > MAX_MESSAGE_SIZE) {
    MessageComposer(2) << "Incorrect message size!";
    if (length > MAX_DRAINED_SIZE) {
      // Leave the stream bad so that later reads fail too, then say why.
      try {
        input_.setstate(std::ios::badbit);
      } catch (const std::ios_base::failure&) {
      }
      throw std::ios_base::failure("Frame length " + std::to_string(length) +
                                   " is beyond any message: the server link is broken");
    }
    // Drained in chunks with read: istream::ignore looks one byte past the count, which
    // blocks until the server's next frame and leaves this one unanswered until then.
    std::array<char, 1024> scratch;
    for (std::uint32_t left = length; left > 0 && input_;) {
      const std::uint32_t chunk = std::min<std::uint32_t>(left, scratch.size());
      input_.read(scratch.data(), chunk);
      left -= chunk;
    }
    return "";
  }
  if (reconnecting_.load()) return "";
  // One byte more than the longest payload, for the terminating zero.
  std::array<char, MAX_MESSAGE_SIZE + 1> buffer;
  input_.read(buffer.data(), length);
  buffer[length] = '\0';
  MessageComposer(5) << "Received: " << buffer.data();
  return std::string(buffer.data());
}
