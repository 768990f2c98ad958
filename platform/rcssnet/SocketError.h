#pragma once

#include <stdexcept>
#include <string>

namespace rcss::net {

/// Every failure of this socket layer: a host that does not resolve, a socket that
/// cannot be opened or connected, a peer address that is not available. The text
/// names the operation, the address where there is one, and the system's reason.
class SocketError : public std::runtime_error {
 public:
  explicit SocketError(const std::string& what) : std::runtime_error(what) {}
};

/// "<what>: <strerror(errorNumber)>".
SocketError MakeSocketError(const std::string& what, int errorNumber);

}  // namespace rcss::net
