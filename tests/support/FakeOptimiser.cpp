/*
 * Plays the server end of a TCP text exchange for tests. The background thread in Run accepts
 * clients and appends what they write to their records in connections_, signalling changed_ after
 * each update, while the waiting calls sleep on changed_ until their condition holds. Sends go out
 * directly on the caller's thread. Sending, reading and closing act on the connection accepted
 * last. Records are never removed, and descriptors stay open until the destructor has joined the
 * thread.
 */
#include "support/FakeOptimiser.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>

FakeOptimiser::FakeOptimiser(std::uint16_t port) : listener_("FakeOptimiser", port) {
  thread_ = std::thread(&FakeOptimiser::Run, this);
}

FakeOptimiser::~FakeOptimiser() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Run may be blocked in poll without a timeout; the wake makes it return and find stopping_ set.
  // The descriptors are closed only after the join, when Run can no longer be polling them.
  listener_.Wake();
  thread_.join();
  for (Connection& c : connections_) {
    if (c.fd >= 0) close(c.fd);
  }
}

// Formats with the stream's default of six significant digits: {1, 0.5} becomes "1 0.5" and a
// newline, 123.4567 becomes 123.457, and an empty list gives just the newline.
std::string FakeOptimiser::Text(const std::vector<double>& numbers) {
  std::ostringstream text;
  for (std::size_t i = 0; i < numbers.size(); ++i) text << (i > 0 ? " " : "") << numbers[i];
  text << "\n";
  return text.str();
}

std::vector<double> FakeOptimiser::NumberedTrajectory() {
  std::vector<double> numbers;
  for (int row = 0; row < TRAJECTORY_NUMBERS / 6; ++row) {
    for (int column = 0; column < 6; ++column) numbers.push_back(row + 0.5 * column);
  }
  return numbers;
}

bool FakeOptimiser::WaitForConnection(int count, double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS),
                           [&] { return static_cast<int>(connections_.size()) >= count; });
}

int FakeOptimiser::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(connections_.size());
}

bool FakeOptimiser::Send(const std::string& text) {
  if (!WaitForConnection()) return false;
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the descriptor is copied under the lock, so a send that blocks does not keep Run from
    // recording input.
    fd = connections_.back().fd;
  }
  return fd >= 0 && LoopbackListener::SendAll(fd, text);
}

std::optional<std::string> FakeOptimiser::NextFitness(double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool arrived = changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
    return !connections_.empty() && connections_.back().received.size() > connections_.back().taken;
  });
  if (!arrived) return std::nullopt;
  Connection& c = connections_.back();
  // With 12 bytes received and 8 taken, this returns the last 4 and moves the mark to 12;
  // `received` itself stays whole for Received.
  std::string fitness = c.received.substr(c.taken);
  c.taken = c.received.size();
  return fitness;
}

std::string FakeOptimiser::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_.empty() ? std::string() : connections_.back().received;
}

// The shutdown makes Run's recv report the end of the stream, and Run then sets `closed`, which
// WaitForClosed waits for.
bool FakeOptimiser::Close() {
  if (!WaitForConnection()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  Connection& c = connections_.back();
  if (c.fd < 0) return false;
  // Shut down, not closed: the reading thread may be polling the descriptor, which
  // must stay ours until that thread lets it go.
  ::shutdown(c.fd, SHUT_RDWR);
  return true;
}

bool FakeOptimiser::WaitForClosed(double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS),
                           [&] { return !connections_.empty() && connections_.back().closed; });
}

void FakeOptimiser::Run() {
  for (;;) {
    std::vector<pollfd> fds = listener_.PollSet();
    std::vector<std::size_t> open;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      for (std::size_t i = 0; i < connections_.size(); ++i) {
        // An ended connection stays readable for poll, so leaving it in the set would make the
        // loop spin.
        if (connections_[i].fd >= 0 && !connections_[i].closed) {
          fds.push_back({connections_[i].fd, POLLIN, 0});
          // Indexes rather than pointers, because accepting below can reallocate connections_.
          // open[k] belongs to fds[k + 2], after the listener's two entries.
          open.push_back(i);
        }
      }
    }
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    if (fds[LoopbackListener::LISTEN].revents & POLLIN) {
      const int fd = listener_.Accept();
      if (fd >= 0) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          connections_.push_back(Connection{fd, "", 0, false});
        }
        changed_.notify_all();
      }
    }
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (!(fds[k + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = recv(fds[k + 2].fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        Connection& c = connections_[open[k]];
        if (n > 0) {
          c.received.append(buffer, static_cast<std::size_t>(n));
        } else {
          c.closed = true;
        }
      }
      changed_.notify_all();
    }
  }
}
