/*
 * Relays length-prefixed frames between agents and a server, cutting the position out of the
 * server's perceptions on the way. Run polls the listener and both sockets of each pair, and Relay
 * moves whatever one socket has ready: agent bytes pass through unchanged, while server bytes are
 * gathered into whole frames, edited by TakeOut and framed again. The mutex covers only what the
 * test's thread shares with the relay thread, namely the stop flag and the collected truths.
 */
#include "support/TruthTap.h"

#include "support/FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::size_t HEADER = 4;
// A peer that stops reading for this long closes the pair instead of holding the tap.
constexpr timeval SEND_TIMEOUT = {10, 0};

void LimitSends(int fd) { setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &SEND_TIMEOUT, sizeof SEND_TIMEOUT); }

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int ConnectTo(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int one = 1;
  // Small frames go out at once instead of waiting to be merged with later ones, which would slow
  // a cycle-by-cycle exchange.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  LimitSends(fd);
  return fd;
}

}  // namespace

TruthTap::TruthTap(std::uint16_t serverPort) : serverPort_(serverPort), listener_("TruthTap") {
  thread_ = std::thread(&TruthTap::Run, this);
}

TruthTap::~TruthTap() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the wake, so that the woken thread finds it. The sockets are closed only after
    // the join, because the thread uses them until then.
    stopping_ = true;
  }
  listener_.Wake();
  thread_.join();
  for (const Pair& p : pairs_) {
    close(p.agent);
    if (p.server >= 0) close(p.server);
  }
}

std::vector<TruthTap::Truth> TruthTap::Truths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return truths_;
}

// For "(time (now 1.50))(See (mypos 1 2 0.5))" this records time 1.5 and position 1, 2, 0.5 and
// returns "(time (now 1.50))(See )". Without a "(now " the time stays NaN.
std::string TruthTap::TakeOut(const std::string& perception, std::vector<Truth>& truths) {
  const std::size_t at = perception.find("(mypos ");
  if (at == std::string::npos) return perception;
  const std::size_t end = perception.find(')', at);
  if (end == std::string::npos) return perception;
  Truth truth{NAN, NAN, NAN, NAN};
  const std::size_t now = perception.find("(now ");
  if (now != std::string::npos) truth.time = std::strtod(perception.c_str() + now + 5, nullptr);
  char* next = nullptr;
  truth.x = std::strtod(perception.c_str() + at + 7, &next);
  truth.y = std::strtod(next, &next);
  truth.z = std::strtod(next, &next);
  truths.push_back(truth);
  return perception.substr(0, at) + perception.substr(end + 1);
}

bool TruthTap::OpenWithFirstFrame(Pair& pair, const std::string& bytes) {
  pair.fromAgent += bytes;
  // The first test must come first: the length can be read only once all four header bytes are
  // here.
  if (pair.fromAgent.size() < HEADER ||
      pair.fromAgent.size() < HEADER + LoopbackListener::ReadLength(pair.fromAgent)) {
    return true;
  }
  pair.server = ConnectTo(serverPort_);
  if (pair.server < 0) return false;
  // Sends the whole buffer, so bytes that arrived behind the first frame go along in order.
  const bool sent = LoopbackListener::SendAll(pair.server, pair.fromAgent);
  pair.fromAgent.clear();
  return sent;
}

bool TruthTap::Relay(Pair& pair, bool fromAgent) {
  char buffer[8192];
  const ssize_t n = recv(fromAgent ? pair.agent : pair.server, buffer, sizeof buffer, MSG_DONTWAIT);
  // A read that was interrupted or found nothing is no reason to close the pair; other errors are.
  if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  if (n == 0) return false;
  if (fromAgent) {
    const std::string bytes(buffer, static_cast<std::size_t>(n));
    return pair.server < 0 ? OpenWithFirstFrame(pair, bytes) : LoopbackListener::SendAll(pair.server, bytes);
  }
  pair.fromServer.append(buffer, static_cast<std::size_t>(n));
  std::vector<Truth> taken;
  std::string out;
  // One read may end in mid-frame or hold several frames; an incomplete tail waits in fromServer
  // for the next read. Taking the position out shortens the body, so each frame gets a new length
  // header.
  while (pair.fromServer.size() >= HEADER) {
    const std::uint32_t length = LoopbackListener::ReadLength(pair.fromServer);
    if (pair.fromServer.size() < HEADER + length) break;
    out += FakeServer::Frame(TakeOut(pair.fromServer.substr(HEADER, length), taken));
    pair.fromServer.erase(0, HEADER + length);
  }
  // Stored before the perception is sent on, so a test that sees the agent react to a perception
  // already finds its truth here.
  if (!taken.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    truths_.insert(truths_.end(), taken.begin(), taken.end());
  }
  return LoopbackListener::SendAll(pair.agent, out);
}

void TruthTap::Run() {
  for (;;) {
    std::vector<pollfd> fds = listener_.PollSet();
    // A server link not opened yet stays in the set as -1, which poll passes over.
    for (const Pair& p : pairs_) {
      fds.push_back({p.agent, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    // Waits without a time limit, so the destructor has to wake it. After an interruption the
    // revents are still 0 and the round does nothing.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    // Relayed before a new pair is taken, so the poll set still matches pairs_.
    for (std::size_t i = pairs_.size(); i-- > 0;) {
      bool open = true;
      for (const bool fromAgent : {true, false}) {
        // The listener owns the first two entries; pair 1, for example, has its agent at 4 and its
        // server at 5.
        const short events = fds[2 + 2 * i + (fromAgent ? 0 : 1)].revents;
        if (open && (events & (POLLIN | POLLHUP | POLLERR))) open = Relay(pairs_[i], fromAgent);
      }
      if (!open) {
        close(pairs_[i].agent);
        if (pairs_[i].server >= 0) close(pairs_[i].server);
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (fds[LoopbackListener::LISTEN].revents & POLLIN) {
      const int agent = listener_.Accept();
      if (agent >= 0) {
        LimitSends(agent);
        pairs_.push_back(Pair{agent, -1, "", ""});
      }
    }
  }
}
