/*
 * Plays a framed-protocol server for tests, with all socket work on one background thread. A test
 * call that sends, closes or starts a script packs its work into a task, queues it in work_, wakes
 * the poll in Run and waits for the result. Run executes the tasks, accepts clients, cuts their
 * bytes into frames and advances the script on time or on received frames. What happened is
 * recorded in connections_ and script_ and announced on changed_, where the waiting calls sleep.
 * Data that only the background thread writes is read there without the lock.
 */
#include "support/FakeServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// A client frame longer than this is garbage; the connection is dropped.
constexpr std::uint32_t MAX_CLIENT_FRAME = 64u << 20;

}  // namespace

// Held by unique_ptr and kept until the server is destroyed, so raw pointers to it in Run and
// ScriptState stay valid while connections_ grows. fd is -1 once the socket has been closed.
struct FakeServer::Connection {
  int fd = -1;              // background thread only
  std::string inbound;      // background thread only: bytes not yet a whole frame
  std::vector<std::string> frames;  // guarded by mutex_
  // Index of the frame NextFrame returns next; Frames ignores it and copies them all.
  std::size_t nextUnread = 0;       // guarded by mutex_
  bool closed = false;              // guarded by mutex_: either side ended it
  bool closedByClient = false;      // guarded by mutex_
};

struct FakeServer::ScriptState {
  Script script;
  Connection* connection = nullptr;
  bool started = false;
  bool failed = false;   // the client went away before the end
  std::size_t sent = 0;  // guarded by mutex_
  bool done = false;     // guarded by mutex_
  std::vector<std::string> received;  // client frames since the last generated perception
  // Earliest time of the next perception under TIMED pacing, counted from the previous send.
  std::chrono::steady_clock::time_point due;
};

FakeServer::FakeServer() : listener_("FakeServer") {
  thread_ = std::thread(&FakeServer::Run, this);
}

FakeServer::~FakeServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the wake: Run takes the wake and then checks the flag, so in the other order it
    // could miss the flag and poll on without end.
    stopping_ = true;
  }
  listener_.Wake();
  thread_.join();
  for (auto& connection : connections_) {
    if (connection->fd >= 0) close(connection->fd);
  }
}

std::string FakeServer::Header(std::uint32_t length) {
  // Highest byte first: 300 is 0x0000012C and gives the bytes 00 00 01 2C. The explicit count
  // below keeps the zero bytes in the string.
  const char bytes[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                         static_cast<char>(length >> 8), static_cast<char>(length)};
  return std::string(bytes, 4);
}

std::string FakeServer::Frame(const std::string& payload) {
  return Header(static_cast<std::uint32_t>(payload.size())) + payload;
}

std::vector<std::string> FakeServer::LoadPerceptions(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) throw std::runtime_error("FakeServer: cannot read " + fileName);
  std::vector<std::string> messages;
  for (std::string line; std::getline(in, line);) {
    // Strips the carriage return before the empty check, so a blank line with a CRLF ending is
    // skipped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) messages.push_back(line);
  }
  return messages;
}

// ---- the test's side -------------------------------------------------------------

bool FakeServer::Execute(std::function<bool()> work, double timeoutS) {
  // Everything run here acts on a connection: wait for the first one.
  if (!WaitForConnection(1, timeoutS)) return false;
  // The task owns its work, and the callers' lambdas capture their data by value, because a call
  // that times out returns while its task may still be queued.
  std::packaged_task<bool()> task(std::move(work));
  std::future<bool> result = task.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_.push_back(std::move(task));
  }
  listener_.Wake();
  // This wait gets the full timeout again, so together with the wait for a connection the call can
  // last up to twice timeoutS.
  if (result.wait_for(std::chrono::duration<double>(timeoutS)) != std::future_status::ready) return false;
  return result.get();
}

// The caller holds mutex_. Locking here would deadlock, since the waits call this from their
// predicates with the lock held.
const FakeServer::Connection* FakeServer::LatestLocked() const {
  return connections_.empty() ? nullptr : connections_.back().get();
}

// Counts connections ever accepted, so one that has since closed still satisfies it.
bool FakeServer::WaitForConnection(int count, double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
    return static_cast<int>(connections_.size()) >= count;
  });
}

int FakeServer::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(connections_.size());
}

std::optional<std::string> FakeServer::NextFrame(double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The result is ignored because the check below covers each outcome: frames that arrived before
  // a close are still handed out, and nullopt means that no unread frame is left.
  changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
    const Connection* c = LatestLocked();
    return c != nullptr && (c->nextUnread < c->frames.size() || c->closed);
  });
  // LatestLocked is const; the read cursor is the test's own bookkeeping.
  Connection* c = connections_.empty() ? nullptr : connections_.back().get();
  if (c == nullptr || c->nextUnread >= c->frames.size()) return std::nullopt;
  return c->frames[c->nextUnread++];
}

std::optional<std::string> FakeServer::NextFrameContaining(const std::string& text, double timeoutS) {
  // One deadline covers all the skipped frames: if the first takes 3 of 20 seconds, the next wait
  // gets 17. Skipped frames are consumed, so NextFrame will not return them later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutS);
  for (;;) {
    const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
    if (left.count() <= 0) return std::nullopt;
    std::optional<std::string> frame = NextFrame(left.count());
    if (!frame) return std::nullopt;
    if (frame->find(text) != std::string::npos) return frame;
  }
}

std::vector<std::string> FakeServer::Frames(int connection) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (connections_.empty()) return {};
  if (connection < 0) return connections_.back()->frames;
  if (static_cast<std::size_t>(connection) >= connections_.size()) return {};
  return connections_[static_cast<std::size_t>(connection)]->frames;
}

bool FakeServer::WaitForClientClose(double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
    const Connection* c = LatestLocked();
    return c != nullptr && c->closedByClient;
  });
}

bool FakeServer::Send(const std::string& payload) { return SendRaw(Frame(payload)); }

bool FakeServer::SendRaw(const std::string& bytes) {
  return Execute([this, bytes] {
    Connection* c = Latest();
    return c != nullptr && WriteAll(*c, bytes);
  });
}

bool FakeServer::SendCoalesced(const std::vector<std::string>& payloads) {
  std::string bytes;
  for (const std::string& p : payloads) bytes += Frame(p);
  return SendRaw(bytes);
}

bool FakeServer::SendSplit(const std::string& payload, int pieces, std::chrono::milliseconds gap) {
  const std::string bytes = Frame(payload);
  const std::size_t count = static_cast<std::size_t>(std::max(1, pieces));
  std::vector<std::size_t> cuts;
  // A 16-byte payload makes a 20-byte frame. In 4 pieces the cuts are 0, 5, 10, 15 and 20, and
  // moving the second to 2 gives writes of 2, 8, 5 and 5 bytes.
  for (std::size_t i = 0; i <= count; ++i) cuts.push_back(i * bytes.size() / count);
  if (count >= 2) cuts[1] = 2;  // the header itself arrives in two pieces
  // In a small frame later cuts can lie below 2. Raising each to its predecessor keeps them
  // ascending, and the empty pieces this makes are skipped: 4 bytes in 4 pieces give 0, 2, 2, 3, 4
  // and so three writes.
  for (std::size_t i = 1; i < cuts.size(); ++i) cuts[i] = std::max(cuts[i], cuts[i - 1]);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] == cuts[i]) continue;
    if (i > 0) {
      // Pacing only: the client must read the frame whole whether or not the pieces
      // arrive apart, so no test outcome depends on this pause.
      std::this_thread::sleep_for(gap);
    }
    if (!SendRaw(bytes.substr(cuts[i], cuts[i + 1] - cuts[i]))) return false;
  }
  return true;
}

bool FakeServer::Close() {
  return Execute([this] {
    Connection* c = Latest();
    if (c == nullptr || c->fd < 0) return false;
    ShutConnection(*c, false);
    return true;
  });
}

bool FakeServer::Reset() {
  return Execute([this] {
    Connection* c = Latest();
    if (c == nullptr || c->fd < 0) return false;
    ShutConnection(*c, true);
    return true;
  });
}

bool FakeServer::Play(const Script& script) {
  return Execute([this, script] {
    Connection* c = Latest();
    if (c == nullptr || c->fd < 0) return false;
    auto state = std::make_unique<ScriptState>();
    state->script = script;
    state->connection = c;
    bool startNow = !script.startOnFirstFrame;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // If the client's first frame has already been recorded, the script starts now instead of
      // waiting for another one in ReadFrom.
      startNow = startNow || !c->frames.empty();
      // An empty list has nothing to send and counts as done at once; a generator must be asked
      // first.
      state->done = !script.generate && script.perceptions.empty();
      script_ = std::move(state);
    }
    changed_.notify_all();
    if (startNow) {
      script_->started = true;
      ScriptSendNext(script.pileUpAtStart);
    }
    return true;
  });
}

bool FakeServer::WaitForScriptEnd(double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS),
                           [&] { return script_ != nullptr && script_->done; });
}

std::size_t FakeServer::PerceptionsSent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return script_ ? script_->sent : 0;
}

// ---- the background thread ---------------------------------------------------------

FakeServer::Connection* FakeServer::Latest() {
  return connections_.empty() ? nullptr : connections_.back().get();
}

void FakeServer::Run() {
  for (;;) {
    std::vector<pollfd> fds = listener_.PollSet();
    // open[i] matches fds[i + 2], behind the listener's own two entries.
    std::vector<Connection*> open;
    for (auto& c : connections_) {
      if (c->fd >= 0) {
        fds.push_back({c->fd, POLLIN, 0});
        open.push_back(c.get());
      }
    }
    if (poll(fds.data(), fds.size(), ScriptTimeoutMs()) < 0 && errno != EINTR) break;
    if (fds[LoopbackListener::WAKE].revents & POLLIN) listener_.TakeWake();
    std::deque<std::packaged_task<bool()>> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      work.swap(work_);
    }
    // Run without the lock, since tasks lock mutex_ themselves and it is not recursive.
    for (auto& task : work) task();
    if (fds[LoopbackListener::LISTEN].revents & POLLIN) AcceptOne();
    for (std::size_t i = 0; i < open.size(); ++i) {
      // A task above may have closed it since the poll.
      if (open[i]->fd >= 0 && (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) ReadFrom(*open[i]);
    }
    // Checked on each pass, whatever ended the poll, so steady client traffic cannot hold back a
    // perception that is due.
    if (script_ && script_->started && script_->script.pacing == Script::Pacing::TIMED &&
        std::chrono::steady_clock::now() >= script_->due) {
      ScriptSendNext();
    }
  }
}

void FakeServer::AcceptOne() {
  const int fd = listener_.Accept();
  if (fd < 0) return;
  auto connection = std::make_unique<Connection>();
  connection->fd = fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(std::move(connection));
  }
  changed_.notify_all();
}

void FakeServer::ReadFrom(Connection& connection) {
  char buffer[65536];
  const ssize_t n = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // Zero is the client's orderly end. Other errors are treated the same, so a reset also counts as
  // closed by the client.
  if (n <= 0) {
    close(connection.fd);
    connection.fd = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connection.closed = true;
      connection.closedByClient = true;
    }
    changed_.notify_all();
    return;
  }
  connection.inbound.append(buffer, static_cast<std::size_t>(n));
  while (connection.inbound.size() >= 4) {
    const std::uint32_t length = LoopbackListener::ReadLength(connection.inbound);
    if (length > MAX_CLIENT_FRAME) {
      ShutConnection(connection, true);
      return;
    }
    // A length of 5 needs 9 bytes in the buffer; with fewer, the part stays in inbound until a
    // later read completes it.
    if (connection.inbound.size() < 4 + std::size_t{length}) break;
    std::string frame = connection.inbound.substr(4, length);
    connection.inbound.erase(0, 4 + std::size_t{length});
    // The script answers before the frame is recorded, so a test that has seen a
    // frame also sees the perception it released.
    if (script_ && script_->connection == &connection) {
      if (script_->script.generate) script_->received.push_back(frame);
      if (!script_->started) {
        // Play found no frame yet and waits for this, the client's first.
        script_->started = true;
        ScriptSendNext(script_->script.pileUpAtStart);
      } else if (frame.find("(syn)") != std::string::npos &&
                 script_->script.pacing == Script::Pacing::PER_SYN) {
        ScriptSendNext();
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connection.frames.push_back(std::move(frame));
    }
    changed_.notify_all();
    if (connection.fd < 0) return;  // the script closed it
  }
}

void FakeServer::ShutConnection(Connection& connection, bool reset) {
  if (connection.fd < 0) return;
  if (reset) {
    // Linger switched on with a zero timeout makes close discard unsent data and send a reset
    // instead of a FIN.
    const linger abort{1, 0};
    setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  close(connection.fd);
  connection.fd = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection.closed = true;
  }
  changed_.notify_all();
}

bool FakeServer::WriteAll(Connection& connection, const std::string& bytes) {
  return connection.fd >= 0 && LoopbackListener::SendAll(connection.fd, bytes);
}

void FakeServer::ScriptSendNext(std::size_t count) {
  ScriptState& s = *script_;
  if (s.done || s.failed) return;
  // Only this thread writes `sent`, so it reads it without the lock.
  std::size_t sending = 0;
  std::string bytes;
  if (s.script.generate) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, count); ++i) {
      const std::optional<std::string> perception = s.script.generate(s.received);
      // Cleared after each call, so in a pile-up only the first perception sees the client's
      // frames and the following ones get an empty list.
      s.received.clear();
      if (!perception) break;
      bytes += Frame(*perception);
      ++sending;
    }
  } else {
    // At least one perception remains here, because a finished script returned above. With 10
    // perceptions, 8 sent and a count of 5, this sends 2; a count of 0 still sends 1.
    sending = std::max<std::size_t>(1, std::min(count, s.script.perceptions.size() - s.sent));
    for (std::size_t i = 0; i < sending; ++i) bytes += Frame(s.script.perceptions[s.sent + i]);
  }
  if (sending > 0 && (s.connection->fd < 0 || !WriteAll(*s.connection, bytes))) {
    // `done` stays false, so WaitForScriptEnd returns false after its timeout.
    s.failed = true;
    return;
  }
  bool finished = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s.sent += sending;
    // A generator's script ends when a call yields nothing at all, a list when its last entry is
    // sent.
    finished = sending == 0 || (!s.script.generate && s.sent == s.script.perceptions.size());
    s.done = finished;
  }
  changed_.notify_all();
  s.due = std::chrono::steady_clock::now() + s.script.interval;
  // ShutConnection locks mutex_, so this must come after the block above has released it.
  if (finished && s.script.closeWhenDone) ShutConnection(*s.connection, false);
}

int FakeServer::ScriptTimeoutMs() {
  // Only this thread writes the script's state, so it reads it without the lock.
  if (!script_ || !script_->started || script_->failed || script_->done ||
      script_->script.pacing != Script::Pacing::TIMED) {
    return -1;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      script_->due - std::chrono::steady_clock::now());
  // A due time already past gives a negative number, which poll would take as no limit, so it is
  // raised to 0.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}
