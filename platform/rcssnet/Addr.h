#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace rcss::net {

/// An IPv4 address and TCP port, resolved once when it is built. A plain value: copy
/// it freely; any thread.
class Addr {
 public:
  /// The unspecified address 0.0.0.0, port 0.
  Addr();
  /// Resolves `host` (a dotted address or a name) to its first IPv4 address; throws
  /// SocketError naming the host when it cannot.
  Addr(std::uint16_t port, const std::string& host);
  explicit Addr(const sockaddr_in& address) : address_(address) {}

  std::uint16_t port() const { return ntohs(address_.sin_port); }
  /// The dotted form, e.g. "127.0.0.1".
  std::string host() const;
  /// "host:port".
  std::string toString() const;
  const sockaddr_in& sockAddr() const { return address_; }

  bool operator==(const Addr& other) const;
  bool operator!=(const Addr& other) const { return !(*this == other); }

 private:
  sockaddr_in address_;
};

}  // namespace rcss::net
