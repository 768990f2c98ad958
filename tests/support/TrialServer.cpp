/*
 * Runs a simulated robot on a background thread for an agent under test. Run takes frames from the
 * FakeServer, hands each to Absorb, which updates joint velocities, position and the walking
 * count, and answers the frames that a sync-mode server would answer with the text Perception
 * builds from that state. The plant state belongs to the serving thread; the stop flag and the
 * perception count are atomic because the test's thread touches them too.
 */
#include "support/TrialServer.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace {

// Effector names in joint order; a perceptor's name swaps the "e" for a "j".
const char* const EFFECTORS[22] = {"he2",  "he1",  "rae1", "rae2", "rae3", "rae4", "rle1", "rle2",
                                   "rle3", "rle4", "rle5", "rle6", "lae1", "lae2", "lae3", "lae4",
                                   "lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};

// The character before the last is the one swapped, so a name must end in "e" and one digit:
// "rae1" gives "raj1".
std::string Perceptor(const char* effector) {
  std::string name = effector;
  name[name.size() - 2] = 'j';
  return name;
}

constexpr float CYCLE_S = 0.02f;
constexpr float RAD_TO_DEG_F = 57.29578f;

}  // namespace

TrialServer::TrialServer(Options options, std::function<bool()> walkingStarted)
    : options_(std::move(options)), walkingStarted_(std::move(walkingStarted)) {
  thread_ = std::thread(&TrialServer::Run, this);
}

TrialServer::~TrialServer() {
  stopping_ = true;
  thread_.join();
}

void TrialServer::Run() {
  int session = 0;
  int perception = 0;
  while (!stopping_) {
    const std::optional<std::string> frame = server_.NextFrame(0.05);
    const int count = server_.ConnectionCount();
    // The clock, the sent count and dropped_ are left alone here, since they span connections.
    if (count != session) {
      // A new connection: a fresh robot where the server spawns it.
      session = count;
      perception = 0;
      angles_.fill(0);
      velocities_.fill(0);
      x_ = -9.0f;
      y_ = 0.0f;
      legFrames_ = 0;
      beams_ = 0;
    }
    if (!frame) continue;
    Absorb(*frame);
    // The frame that reaches the limit is absorbed but gets no answer. dropped_ and the session
    // check keep later connections open.
    if (session == 1 && !dropped_ && options_.dropAfterLegFrames >= 0 &&
        legFrames_ >= options_.dropAfterLegFrames) {
      dropped_ = true;
      server_.Close();
      continue;
    }
    const bool answer = frame->rfind("(scene ", 0) == 0 || frame->rfind("(init ", 0) == 0 ||
                        frame->find("(syn)") != std::string::npos;
    if (!answer) continue;
    time_ += CYCLE_S;
    // A velocity of 1 rad/s turns a joint by 1 * 0.02 * 57.29578, about 1.15 degrees per answer.
    for (int j = 0; j < 22; ++j) angles_[j] += velocities_[j] * CYCLE_S * RAD_TO_DEG_F;
    // Vision comes with perceptions 0, 3, 6 and so on of a connection; a failed send still
    // advances that rhythm but not sent_.
    if (server_.Send(Perception(perception % 3 == 0))) ++sent_;
    ++perception;
  }
}

void TrialServer::Absorb(const std::string& frame) {
  bool leg = false;
  bool arm = false;
  for (int j = 0; j < 22; ++j) {
    const std::string key = std::string("(") + EFFECTORS[j] + " ";
    // The last command for a joint in the frame wins, and a joint the frame does not name keeps
    // its earlier velocity.
    const std::size_t at = frame.rfind(key);
    if (at == std::string::npos) continue;
    velocities_[j] = std::strtof(frame.c_str() + at + key.size(), nullptr);
    // Indices 8 and 18 are rle3 and lle3; 2 to 5 and 12 to 15 are the arm joints.
    leg = leg || j == 8 || j == 18;
    arm = arm || (j >= 2 && j <= 5) || (j >= 12 && j <= 15);
  }
  const std::size_t beam = frame.rfind("(beam ");
  if (beam != std::string::npos) {
    float x = 0, y = 0, r = 0;
    if (std::sscanf(frame.c_str() + beam, "(beam %f %f %f)", &x, &y, &r) == 3) {
      x_ = x;
      y_ = y;
      legFrames_ = 0;
    }
  }
  // Two beams can share a frame: each counts.
  for (std::size_t at = frame.find("(beam "); at != std::string::npos; at = frame.find("(beam ", at + 1)) ++beams_;
  // A beam in this same frame has already reset legFrames_, so a frame that both beams and walks
  // leaves the count at 1.
  const bool walking = options_.walking == Walking::LEGS_ONLY ? leg && !arm : beams_ >= 2;
  if (walking && (!walkingStarted_ || walkingStarted_())) {
    ++legFrames_;
    x_ += options_.stepM;
  }
}

std::string TrialServer::Perception(bool vision) const {
  // With a limit of 20 the 20th walking frame fells the robot; the next beam zeroes the count and
  // so stands it up again.
  const bool fallen = options_.fallAfterLegFrames >= 0 && legFrames_ >= options_.fallAfterLegFrames;
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(2);
  text << "(time (now " << time_ << "))(GS (t 0.00) (pm BeforeKickOff))(GYR (n torso) (rt 0.00 0.00 0.00))";
  if (fallen) {
    text << "(ACC (n torso) (a 0.00 9.50 1.00))";
  } else {
    text << "(ACC (n torso) (a 0.00 0.00 9.81))";
  }
  for (int j = 0; j < 22; ++j) text << "(HJ (n " << Perceptor(EFFECTORS[j]) << ") (ax " << angles_[j] << "))";
  text << "(FRP (n lf) (c 0.00 0.00 0.00) (f 0.00 0.00 22.60))(FRP (n rf) (c 0.00 0.00 0.00) (f 0.00 0.00 22.60))";
  if (vision && options_.mypos) {
    text << "(See (mypos " << x_ << " " << y_ << " " << (fallen ? FALLEN_HEIGHT_M : STANDING_HEIGHT_M) << "))";
  }
  return text.str();
}
