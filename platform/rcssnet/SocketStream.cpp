#include "rcssnet/SocketStream.h"

#include <algorithm>
#include <cstring>

namespace rcss::net {

SocketStreamBuf::SocketStreamBuf(TCPSocket& socket, std::size_t bufferSize)
    : socket_(socket), input_(std::max<std::size_t>(bufferSize, 1)),
      output_(std::max<std::size_t>(bufferSize, 1)) {
  setg(input_.data(), input_.data(), input_.data());
  setp(output_.data(), output_.data() + output_.size());
}

void SocketStreamBuf::discard() {
  setg(input_.data(), input_.data(), input_.data());
  setp(output_.data(), output_.data() + output_.size());
}

SocketStreamBuf::int_type SocketStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const ssize_t n = socket_.recv(input_.data(), input_.size());
  if (n <= 0) return traits_type::eof();
  setg(input_.data(), input_.data(), input_.data() + n);
  return traits_type::to_int_type(*gptr());
}

std::streamsize SocketStreamBuf::xsgetn(char* data, std::streamsize count) {
  // Serves what is buffered, then refills the buffer: small reads stay cheap and a
  // read never asks the socket for more than one buffer ahead of the frame.
  std::streamsize copied = 0;
  while (copied < count) {
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) break;
    const std::streamsize chunk = std::min<std::streamsize>(count - copied, egptr() - gptr());
    std::memcpy(data + copied, gptr(), static_cast<std::size_t>(chunk));
    gbump(static_cast<int>(chunk));
    copied += chunk;
  }
  return copied;
}

bool SocketStreamBuf::SendPending() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  if (pending == 0) return true;
  const ssize_t sent = socket_.send(pbase(), pending);
  // On a failure the bytes are dropped: a frame cut short on a broken link cannot be
  // resumed, and the stream reports the failure.
  setp(output_.data(), output_.data() + output_.size());
  return sent == static_cast<ssize_t>(pending);
}

SocketStreamBuf::int_type SocketStreamBuf::overflow(int_type c) {
  if (!SendPending()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int SocketStreamBuf::sync() { return SendPending() ? 0 : -1; }

SocketReader::SocketReader(TCPSocket& socket, std::size_t bufferSize)
    : std::istream(nullptr), buffer_(socket, bufferSize) {
  rdbuf(&buffer_);
}

void SocketReader::reset() {
  buffer_.discard();
  clear();
}

SocketWriter::SocketWriter(TCPSocket& socket, std::size_t bufferSize)
    : std::ostream(nullptr), buffer_(socket, bufferSize) {
  rdbuf(&buffer_);
}

void SocketWriter::reset() {
  buffer_.discard();
  clear();
}

}  // namespace rcss::net
