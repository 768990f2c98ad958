/*
 * Plays a small multi-client game over sockets from one poll loop. Run accepts connections and
 * reads bytes, ReadFrom cuts them into frames, and HandleFrame turns the frames into state per
 * client. When CycleDue agrees, SendCycle advances the game, works out what each client hears and
 * sees, and sends it. The test's calls meet the loop only in fields under mutex_: setters change
 * them, waits sleep on changed_, and calls that need the loop to act at once set a flag and wake
 * its poll.
 */
#include "support/TeamServer.h"

#include "support/FakeServer.h"
#include "support/SyntheticView.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

// A longer announced length ends the connection in ReadFrom, which bounds how much of an
// unfinished frame is kept. Exactly 1048576 bytes still pass.
constexpr std::uint32_t MAX_CLIENT_FRAME = 1u << 20;
constexpr std::size_t MAX_SAY = 20;
constexpr float CAMERA_HEIGHT = 0.54f;
// Cycles go out at this pace while no client is in lockstep yet.
constexpr std::chrono::milliseconds IDLE_PACE{20};

// The hinge perceptors and their effectors, in the order the server reports them.
constexpr std::array<const char*, 22> PERCEPTORS = {
    "hj1",  "hj2",  "raj1", "raj2", "raj3", "raj4", "laj1", "laj2", "laj3", "laj4", "rlj1",
    "rlj2", "rlj3", "rlj4", "rlj5", "rlj6", "llj1", "llj2", "llj3", "llj4", "llj5", "llj6"};
// Paired with PERCEPTORS by index: a rate received for he1 is stored at 0 and turns the angle
// reported as hj1. Perception also takes angles 0 and 1 as neck yaw and head pitch, so both tables
// must keep the same order.
constexpr std::array<const char*, 22> EFFECTORS = {
    "he1",  "he2",  "rae1", "rae2", "rae3", "rae4", "lae1", "lae2", "lae3", "lae4", "rle1",
    "rle2", "rle3", "rle4", "rle5", "rle6", "lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};
constexpr std::array<const char*, 8> LANDMARKS = {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"};

std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The top-level expressions of a client frame, each split into its words; nested
// lists are kept whole as one word.
std::vector<std::vector<std::string>> Expressions(const std::string& frame) {
  // Neighbouring nested lists with no space between them join into one word: "(syn)(init (unum
  // 0)(teamname T))" gives {"syn"} and {"init", "(unum 0)(teamname T)"}. Text outside parentheses
  // is skipped, "()" gives an empty list, and a list still open at the end of the frame is
  // returned with the words it has.
  std::vector<std::vector<std::string>> result;
  std::size_t i = 0;
  while (i < frame.size()) {
    if (frame[i] != '(') {
      ++i;
      continue;
    }
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    for (; i < frame.size(); ++i) {
      const char c = frame[i];
      if (c == '(') {
        ++depth;
        if (depth == 1) continue;
      } else if (c == ')') {
        --depth;
        if (depth == 0) {
          ++i;
          break;
        }
      }
      if (depth == 1 && (c == ' ' || c == '\t' || c == '\n')) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(word);
    result.push_back(words);
  }
  return result;
}

// Accepts only text that is a finite number to its last character: "1.5" passes; an empty text,
// "1.5x", "nan" and "inf" do not. On failure `out` keeps its value.
bool ReadFloat(const std::string& text, float& out) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

// One connection, kept in clients_ after it closes. Raw pointers to it (in Run, SendCycle and
// Pending) therefore stay valid, its uniform number stays taken, and its says, beams and frames
// can still be asked for.
struct TeamServer::Client {
  int fd = -1;          // background thread only
  std::string inbound;  // background thread only: bytes not yet a whole frame
  // Guarded by mutex_ from here on.
  bool joined = false;  // its scene arrived: it gets perceptions
  bool member = false;  // its init arrived: it plays, in lockstep
  bool told = false;    // its number and side went out
  bool closed = false;
  Member info;
  long expectedAnswers = 0;  // perceptions sent since its init
  long answers = 0;          // frames with "(syn)" since its init
  Vector3D position;         // camera, world frame
  float headingDeg = 0;      // world frame
  std::array<float, 22> anglesDeg{};
  std::array<float, 22> ratesRadS{};
  std::map<std::string, int> hearCapacity;  // by speaking team
  std::vector<std::string> frames;
};

struct TeamServer::Speaker {
  std::string team;
  Vector3D position;  // world frame
  std::string text;
};

TeamServer::TeamServer(const Options& options)
    : options_(options), listener_("TeamServer"), playMode_(options.playMode), ball_(options.ball) {
  // Set before the thread starts, because the loop measures its first cycle from this time.
  cycleSent_ = std::chrono::steady_clock::now();
  thread_ = std::thread(&TeamServer::Run, this);
}

TeamServer::~TeamServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // With no client joined the loop polls without a timeout, so without this wake the join could
  // wait forever. The sockets are closed only after the join, when no other thread uses them.
  listener_.Wake();
  thread_.join();
  for (auto& client : clients_) {
    if (client->fd >= 0) close(client->fd);
  }
}

// ---- the test's side -------------------------------------------------------------

void TeamServer::SetPlayMode(const std::string& serverName) {
  std::lock_guard<std::mutex> lock(mutex_);
  playMode_ = serverName;
}

void TeamServer::SetBall(const Vector3D& ball) {
  std::lock_guard<std::mutex> lock(mutex_);
  ball_ = ball;
}

void TeamServer::SetStartPose(const std::string& team, int unum, float x, float y, float headingDeg) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept in the team's own frame, since the side is known only once an init arrives. HandleInit
  // reads it at that moment, so a later call does not move a client already placed.
  startPoses_[{team, unum}] = {Vector3D(x, y, CAMERA_HEIGHT), headingDeg};
}

void TeamServer::AddSpeaker(const std::string& team, const Vector3D& worldPosition, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  speakers_.push_back(std::make_unique<Speaker>(Speaker{team, worldPosition, text}));
}

// Only asks for the closing: the loop does it, perhaps after this call has returned
// (WaitForAllClosed waits for it). The flag is not cleared again, and while it is set the loop
// accepts no client and sends no cycle.
void TeamServer::CloseAll() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closeRequested_ = true;
  }
  listener_.Wake();
}

int TeamServer::Cycle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cycle_;
}

bool TeamServer::WaitForCycle(int cycle, double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return cycle_ >= cycle; });
}

bool TeamServer::WaitForMembers(std::size_t count, double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
    // Members whose connection has closed since still count.
    return static_cast<std::size_t>(std::count_if(clients_.begin(), clients_.end(),
                                                  [](const auto& c) { return c->member; })) >= count;
  });
}

bool TeamServer::WaitForAllClosed(double timeoutS) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
    // Holds at once while no client has connected, so wait for the clients first.
    return std::all_of(clients_.begin(), clients_.end(), [](const auto& c) { return c->closed; });
  });
}

std::vector<TeamServer::Member> TeamServer::Members() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Member> members;
  for (const auto& c : clients_) {
    if (c->member) members.push_back(c->info);
  }
  return members;
}

std::vector<TeamServer::Said> TeamServer::Says() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return says_;
}

std::vector<TeamServer::Beamed> TeamServer::Beams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return beams_;
}

int TeamServer::LateCycles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lateCycles_;
}

std::vector<std::string> TeamServer::Frames(const std::string& team, int unum) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& c : clients_) {
    // The frames include those sent before the init, because HandleFrame stores a frame before it
    // looks inside.
    if (c->member && c->info.team == team && c->info.unum == unum) return c->frames;
  }
  return {};
}

// ---- the background thread ---------------------------------------------------------

void TeamServer::Run() {
  for (;;) {
    std::vector<pollfd> fds = listener_.PollSet();
    std::vector<Client*> open;
    int timeoutMs = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      timeoutMs = PollTimeoutMs(std::chrono::steady_clock::now());
    }
    // Needs no lock: only this thread changes clients_ and the descriptors, and the test's calls
    // merely read the list.
    for (auto& c : clients_) {
      if (c->fd >= 0) {
        fds.push_back({c->fd, POLLIN, 0});
        open.push_back(c.get());
      }
    }
    if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return;
    if (fds[LoopbackListener::WAKE].revents & POLLIN) listener_.TakeWake();
    bool closeAll = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      closeAll = closeRequested_;
    }
    // Close takes mutex_ itself, so the flag was copied out and the lock released first.
    if (closeAll) {
      for (auto& c : clients_) Close(*c);
      continue;
    }
    if (fds[LoopbackListener::LISTEN].revents & POLLIN) AcceptOne();
    // open[i] belongs to fds[i + 2], behind the listener's own entries. A client accepted just
    // above is in neither list and is first polled in the next round.
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (open[i]->fd >= 0 && (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) ReadFrom(*open[i]);
    }
    bool due = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Asked after the reads, so an answer that came in this round can release the next cycle at
      // once.
      due = CycleDue(std::chrono::steady_clock::now());
    }
    if (due) SendCycle();
  }
}

void TeamServer::AcceptOne() {
  const int fd = listener_.Accept();
  if (fd < 0) return;
  auto client = std::make_unique<Client>();
  client->fd = fd;
  std::lock_guard<std::mutex> lock(mutex_);
  clients_.push_back(std::move(client));
}

// Call without mutex_ held. A second call does no harm: the descriptor is already -1.
void TeamServer::Close(Client& client) {
  if (client.fd >= 0) {
    close(client.fd);
    client.fd = -1;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    client.closed = true;
  }
  changed_.notify_all();
}

void TeamServer::ReadFrom(Client& client) {
  char buffer[65536];
  const ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // Zero bytes mean that the peer has closed; an unfinished frame in `inbound` is then dropped.
  if (n <= 0) return Close(client);
  client.inbound.append(buffer, static_cast<std::size_t>(n));
  while (client.inbound.size() >= 4) {
    // A frame is a 4-byte length and then that many bytes. With 10 bytes waiting and a length of
    // 3, the frame is bytes 4 to 6, 7 bytes are erased, and the 3 left wait for more.
    const std::uint32_t length = LoopbackListener::ReadLength(client.inbound);
    if (length > MAX_CLIENT_FRAME) return Close(client);
    if (client.inbound.size() < 4 + std::size_t{length}) break;
    const std::string frame = client.inbound.substr(4, length);
    client.inbound.erase(0, 4 + std::size_t{length});
    {
      std::lock_guard<std::mutex> lock(mutex_);
      HandleFrame(client, frame);
    }
    changed_.notify_all();
  }
}

// Runs with mutex_ held. Expressions take effect in their order, so an init lets the commands
// behind it in the same frame count, while those before it are dropped.
void TeamServer::HandleFrame(Client& client, const std::string& frame) {
  client.frames.push_back(frame);
  for (const std::vector<std::string>& words : Expressions(frame)) {
    if (words.empty()) continue;
    const std::string& key = words[0];
    if (key == "scene") {
      client.joined = true;
    } else if (key == "init") {
      HandleInit(client, frame);
    } else if (!client.member) {
      continue;
    } else if (key == "syn") {
      ++client.answers;
    } else if (key == "say" && words.size() >= 2) {
      // Recorded before the length check, so a test also sees the messages that are too long to be
      // relayed.
      says_.push_back({cycle_, client.info.team, client.info.unum, words[1]});
      if (words[1].size() <= MAX_SAY) {
        pending_.push_back({cycle_ + 2, client.info.team, &client, client.position, words[1]});
      }
    } else if (key == "beam" && words.size() >= 4) {
      float x = 0, y = 0, rotation = 0;
      if (!ReadFloat(words[1], x) || !ReadFloat(words[2], y) || !ReadFloat(words[3], rotation)) continue;
      beams_.push_back({cycle_, client.info.team, client.info.unum, x, y, rotation});
      // The right team's own frame is the world turned by half a turn: its "(beam -5 1 0)" becomes
      // world (5, -1) with heading 180. Perception turns it back, so the client sees the pose it
      // asked for.
      const float sign = client.info.left ? 1.0f : -1.0f;
      client.position = Vector3D(sign * x, sign * y, CAMERA_HEIGHT);
      client.headingDeg = client.info.left ? rotation : rotation + 180;
    } else if (words.size() >= 2) {
      const auto effector = std::find(EFFECTORS.begin(), EFFECTORS.end(), key);
      float rate = 0;
      // An unknown name or a malformed number changes nothing; the joint keeps its last rate.
      if (effector != EFFECTORS.end() && ReadFloat(words[1], rate)) {
        client.ratesRadS[static_cast<std::size_t>(effector - EFFECTORS.begin())] = rate;
      }
    }
  }
}

void TeamServer::HandleInit(Client& client, const std::string& frame) {
  // A repeated init is ignored: team, number and pose stay as they are.
  if (client.member) return;
  // "(init (unum N)(teamname T))": the nested lists are read by hand.
  const auto value = [&frame](const std::string& key) {
    const std::size_t at = frame.find("(" + key + " ");
    if (at == std::string::npos) return std::string();
    // Skips "(", the key and the space. In "(init (unum 3)(teamname T))" the match for unum is at
    // 6, so the value starts at 12 and ends before the ")" at 13. A missing key gives an empty
    // text, which atoi reads as 0.
    const std::size_t start = at + key.size() + 2;
    return frame.substr(start, frame.find(')', start) - start);
  };
  Member& info = client.info;
  info.team = value("teamname");
  if (leftTeam_.empty()) leftTeam_ = info.team;
  info.left = info.team == leftTeam_;
  info.unum = std::atoi(value("unum").c_str());
  const auto taken = [&](int unum) {
    return std::any_of(clients_.begin(), clients_.end(), [&](const auto& c) {
      return c.get() != &client && c->member && c->info.team == info.team && c->info.unum == unum;
    });
  };
  // The lowest free number replaces 0, a negative one and one already taken: with 1, 2 and 4 in
  // use in the team, asking for 0 or for 2 gives 3, and asking for 7 gives 7.
  if (info.unum <= 0 || taken(info.unum)) {
    info.unum = 1;
    while (taken(info.unum)) ++info.unum;
  }
  info.initCycle = cycle_;
  // Looked up after the number is settled, as the number is part of the key. By default number 3
  // stands at (-6, -5) of its own frame, which for the right team is world (6, 5).
  const auto pose = startPoses_.find({info.team, info.unum});
  const Vector3D own = pose != startPoses_.end() ? pose->second.first
                                                 : Vector3D(-2.0f * info.unum, -5, CAMERA_HEIGHT);
  const float heading = pose != startPoses_.end() ? pose->second.second : 0;
  const float sign = info.left ? 1.0f : -1.0f;
  client.position = Vector3D(sign * own.x, sign * own.y, CAMERA_HEIGHT);
  client.headingDeg = info.left ? heading : heading + 180;
  client.member = true;
}

// Call with mutex_ held. Clients that are closed or have sent no scene hold nothing up. A new
// member owes no answer yet, so the first cycle after its init waits at most for the shortest
// cycle time.
bool TeamServer::CycleDue(std::chrono::steady_clock::time_point now) const {
  bool anyJoined = false;
  bool anyMember = false;
  bool allAnswered = true;
  for (const auto& c : clients_) {
    if (c->closed || !c->joined) continue;
    anyJoined = true;
    if (!c->member) continue;
    anyMember = true;
    if (c->answers < c->expectedAnswers) allAnswered = false;
  }
  if (!anyJoined) return false;
  if (!anyMember) return now - cycleSent_ >= IDLE_PACE;
  const std::chrono::duration<double> since = now - cycleSent_;
  return (allAnswered && since.count() >= options_.minCycleS) || since.count() >= options_.answerTimeoutS;
}

int TeamServer::PollTimeoutMs(std::chrono::steady_clock::time_point now) const {
  const bool anyJoined =
      std::any_of(clients_.begin(), clients_.end(), [](const auto& c) { return !c->closed && c->joined; });
  // Nothing is timed before a scene arrives: -1 makes poll sleep until a socket or the wake stirs
  // it.
  if (!anyJoined) return -1;
  const bool anyMember =
      std::any_of(clients_.begin(), clients_.end(), [](const auto& c) { return !c->closed && c->member; });
  const auto after = [&](double seconds) {
    const auto due = cycleSent_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds));
    return std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
  };
  // Woken by the answers; the shortest cycle and the answer time are the deadlines.
  long long left = anyMember ? after(options_.answerTimeoutS)
                             : std::chrono::duration_cast<std::chrono::milliseconds>(cycleSent_ + IDLE_PACE - now).count();
  const long long shortest = after(options_.minCycleS);
  if (anyMember && shortest > 0) left = std::min(left, shortest);
  // The casts drop the fraction, so 4.7 ms left reads as 4. One more makes poll end behind the
  // deadline instead of just before it, and a deadline already past gives 1.
  return static_cast<int>(std::max<long long>(0, left) + 1);
}

// Builds every text under one lock, so all clients get the same state of the game, and sends after
// releasing it: a slow socket then does not block the test's calls, and Close can take the lock.
void TeamServer::SendCycle() {
  std::vector<std::pair<Client*, std::string>> out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& c : clients_) {
      if (!c->closed && c->member && c->answers < c->expectedAnswers) {
        // Counts the cycle, not the clients: two silent ones add 1. Missed answers stay owed, so a
        // client at 4 of 6 must send two before it is up to date.
        ++lateCycles_;
        break;
      }
    }
    ++cycle_;
    cycleSent_ = now;
    // The first cycle shows game time 0 even when the play mode already runs; the second then
    // shows 0.02.
    if (playMode_ != "BeforeKickOff" && cycle_ > 1) gameTime_ += static_cast<float>(CYCLE_S);
    for (const auto& speaker : speakers_) {
      pending_.push_back({cycle_ + 2, speaker->team, nullptr, speaker->position, speaker->text});
    }
    for (auto& c : clients_) {
      if (c->closed || !c->joined) continue;
      for (std::size_t j = 0; j < c->anglesDeg.size(); ++j) {
        // The turn comes before the perception that reports it. A rate of 1.5 rad/s adds 0.03 rad,
        // about 1.72 degrees, each cycle.
        c->anglesDeg[j] += static_cast<float>(c->ratesRadS[j] * CYCLE_S * RAD_TO_DEG);
      }
      // A team just heard stands at 0, then 1 in the next cycle, which is too little, then 2, when
      // it is heard again.
      for (auto& capacity : c->hearCapacity) capacity.second = std::min(2, capacity.second + 1);
      const std::vector<std::string> hear = HearItems(*c);
      out.emplace_back(c.get(), Perception(*c, hear));
      if (c->member) ++c->expectedAnswers;
    }
    // Only after the loop over the clients, since each of them reads the same pending_.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [this](const Pending& p) { return p.heardCycle <= cycle_; }),
                   pending_.end());
  }
  changed_.notify_all();
  for (auto& [client, text] : out) {
    if (client->fd >= 0 && !LoopbackListener::SendAll(client->fd, FakeServer::Frame(text))) Close(*client);
  }
}

std::vector<std::string> TeamServer::HearItems(Client& client) {
  std::vector<std::string> items;
  std::vector<std::string> heardTeams;
  // The order of pending_ decides who uses up a team's capacity. Scripted speakers are queued as
  // cycle N goes out, clients' words only as answers to it, so in cycle N + 2 a scripted speaker
  // comes before a client of the same team.
  for (const Pending& p : pending_) {
    if (p.heardCycle != cycle_) continue;
    if (p.speaker == &client) {
      items.push_back("(hear " + p.team + " " + Fixed2(gameTime_) + " self " + p.text + ")");
      continue;
    }
    if (!client.member) continue;
    // emplace leaves an existing entry alone, so only a team new to this hearer starts with the
    // full 2.
    int& capacity = client.hearCapacity.emplace(p.team, 2).first->second;
    if (capacity < 2) continue;
    capacity -= 2;
    // The hearer's heading plays no part. For a hearer at the origin, a speaker at world (0, 5) is
    // at 90.00 on the left team and at -90.00 on the right.
    const Vector3D towards = OwnFrame(client, p.position) - OwnFrame(client, client.position);
    const double direction = std::atan2(towards.y, towards.x) * RAD_TO_DEG;
    items.push_back("(hear " + p.team + " " + Fixed2(gameTime_) + " " + Fixed2(direction) + " " + p.text + ")");
  }
  return items;
}

Vector3D TeamServer::OwnFrame(const Client& client, const Vector3D& world) const {
  // Half a turn about the vertical axis undoes itself, so the same flip leads from world to own
  // frame and back.
  return client.info.left ? world : Vector3D(-world.x, -world.y, world.z);
}

// Call with mutex_ held and once per client and cycle, because writing the number and side sets
// `told`.
std::string TeamServer::Perception(Client& client, const std::vector<std::string>& hearItems) {
  std::ostringstream text;
  text << "(time (now " << Fixed2(10 + cycle_ * CYCLE_S) << "))(GS ";
  if (client.member && !client.told) {
    text << "(unum " << client.info.unum << ") (team " << (client.info.left ? "left" : "right") << ") ";
    client.told = true;
  }
  text << "(sl 0) (sr 0) (t " << Fixed2(gameTime_) << ") (pm " << playMode_ << "))";
  for (const std::string& item : hearItems) text << item;
  text << "(GYR (n torso) (rt 0.00 0.00 0.00))(ACC (n torso) (a 0.00 0.00 9.81))";
  for (std::size_t j = 0; j < PERCEPTORS.size(); ++j) {
    text << "(HJ (n " << PERCEPTORS[j] << ") (ax " << Fixed2(client.anglesDeg[j]) << "))";
  }
  // Before its init a client has no side or place, so its perception ends without a "See" part.
  if (!client.member) return text.str();

  TruePose pose;
  pose.camera = OwnFrame(client, client.position);
  pose.headingDeg = client.info.left ? client.headingDeg : client.headingDeg - 180;
  pose.neckYawDeg = client.anglesDeg[0];
  pose.headPitchDeg = client.anglesDeg[1];
  const SyntheticView view(pose, client.info.left);
  const auto inView = [&](const Vector3D& own) {
    // Compares theta alone, and a point exactly on the edge is still seen.
    return std::fabs(view.Polar(own).theta) <= options_.viewHalfAngleDeg;
  };
  text << "(See";
  for (const char* name : LANDMARKS) {
    if (inView(view.LandmarkPosition(name))) text << " " << view.Landmark(name);
  }
  const Vector3D ball = OwnFrame(client, ball_);
  if (inView(ball)) text << " " << view.Ball(ball);
  for (const auto& other : clients_) {
    // A player appears to the others from its init until its connection closes. With nothing in
    // view the part is still sent, as "(See)".
    if (other.get() == &client || other->closed || !other->member) continue;
    const Vector3D head = OwnFrame(client, other->position);
    if (inView(head)) text << " " << view.Player(other->info.team, other->info.unum, {{"head", head}});
  }
  text << ")";
  return text.str();
}
