/*
 * Resolves a host to an IPv4 address through getaddrinfo and keeps it as a sockaddr_in with the
 * port in network byte order. Failures to resolve leave as SocketError.
 */
#include "rcssnet/Addr.h"

#include "rcssnet/SocketError.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

namespace rcss::net {

SocketError MakeSocketError(const std::string& what, int errorNumber) {
  return SocketError(what + ": " + std::strerror(errorNumber));
}

Addr::Addr() {
  std::memset(&address_, 0, sizeof address_);
  address_.sin_family = AF_INET;
}

Addr::Addr(std::uint16_t port, const std::string& host) : Addr() {
  if (host.empty()) throw SocketError("Cannot resolve host '': no host name given");
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (status != 0 || found == nullptr) {
    // EAI_SYSTEM means the cause is in errno; other codes have their text in gai_strerror.
    const std::string reason = status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status);
    if (found != nullptr) freeaddrinfo(found);
    throw SocketError("Cannot resolve host '" + host + "': " + reason);
  }
  // The AF_INET hint makes the result a sockaddr_in, so the size fits. The copy overwrites the
  // port too, which is why that is set last.
  std::memcpy(&address_, found->ai_addr, sizeof address_);
  freeaddrinfo(found);
  address_.sin_port = htons(port);
}

std::string Addr::host() const {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address_.sin_addr, text, sizeof text);
  return text;
}

std::string Addr::toString() const { return host() + ":" + std::to_string(port()); }

bool Addr::operator==(const Addr& other) const {
  return address_.sin_addr.s_addr == other.address_.sin_addr.s_addr &&
         address_.sin_port == other.address_.sin_port;
}

}  // namespace rcss::net
