/*
 * Plays the robot's body for the fake server: velocity commands go in, perception text comes out.
 * NextPerception is the loop. It parses the received frames into velocities, hands out the
 * perception stored in next_, moves the joints, lets the rule change the state and stores the
 * following perception. Setters that alter what a perception shows also drop next_, so the change
 * appears in the very next one instead of a cycle later. Test and server threads meet at one
 * mutex, and holdMoved_ wakes a server thread waiting at a hold.
 */
#include "support/JointPlant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// By joint number, as NaoBot::Joint numbers them.
const char* const EFFECTOR[JointPlant::JOINTS] = {
    "he2",  "he1",  "rae1", "rae2", "rae3", "rae4", "rle1", "rle2", "rle3", "rle4", "rle5",
    "rle6", "lae1", "lae2", "lae3", "lae4", "lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};
// Must keep the order of EFFECTOR: the shared index is what ties a commanded joint to the one
// reported, e.g. index 2 is "rae1" in and "raj1" out.
const char* const PERCEPTOR[JointPlant::JOINTS] = {
    "hj2",  "hj1",  "raj1", "raj2", "raj3", "raj4", "rlj1", "rlj2", "rlj3", "rlj4", "rlj5",
    "rlj6", "laj1", "laj2", "laj3", "laj4", "llj1", "llj2", "llj3", "llj4", "llj5", "llj6"};

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// The server prints 2 decimals.
std::string Fixed2(double value) {
  // snprintf cuts a longer number to 63 characters instead of overrunning the buffer.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

bool InRange(int joint) { return joint >= 0 && joint < JointPlant::JOINTS; }

}  // namespace

JointPlant::JointPlant() {
  minDeg_.fill(-180);
  maxDeg_.fill(180);
}

// The generator captures this plant by pointer, so the plant must outlive any server still playing
// the script.
FakeServer::Script JointPlant::Script(bool timed, std::size_t limit) {
  FakeServer::Script script;
  script.pacing = timed ? FakeServer::Script::Pacing::TIMED : FakeServer::Script::Pacing::PER_SYN;
  script.generate = [this, limit](const std::vector<std::string>& received) { return NextPerception(received, limit); };
  return script;
}

std::optional<std::string> JointPlant::NextPerception(const std::vector<std::string>& received, std::size_t limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_.cycle >= limit) return std::nullopt;
  // The wait gives up the mutex, so a test can still script and read a held plant. With a hold at
  // 5, perceptions 0 to 4 go out and the next call waits. On time-out the hold is dropped, or
  // every later call would wait the full time again.
  if (!holdMoved_.wait_for(lock, HOLD_TIMEOUT, [this] { return !holdAt_ || state_.cycle < *holdAt_; })) {
    std::fprintf(stderr, "JointPlant: held at %llu perceptions for %lld s; running on\n",
                 static_cast<unsigned long long>(*holdAt_), static_cast<long long>(HOLD_TIMEOUT.count()));
    holdAt_.reset();
  }
  // 1. The effectors take the commands that arrived since the last perception.
  for (const std::string& frame : received) {
    // Frames are applied in order, so the last command for a joint wins, and a joint without a
    // command keeps its old velocity.
    for (const auto& [joint, velocity] : ParseVelocities(frame)) state_.velocity[joint] = velocity;
  }
  // 2. The perception computed at the end of the last cycle goes out.
  if (!next_) next_ = PerceptionLocked();
  // next_ was empty only on the first call or after a setter; it was then filled from the state
  // before this step, so the new velocities do not show in it yet.
  std::optional<std::string> out = std::move(next_);
  ++state_.cycle;
  // 3. The physics step.
  for (int j = 0; j < JOINTS; ++j) {
    // 1 rad/s moves a joint by 0.02 * 57.2958 = 1.146 degrees per cycle. The state keeps full
    // precision; only the printed text is rounded.
    const double moved = state_.angleDeg[j] + state_.velocity[j] * CYCLE_S * DEGREES_PER_RADIAN;
    // Only the angle is stopped. The velocity stays, so the joint keeps pressing against its limit
    // until another command arrives.
    state_.angleDeg[j] = std::clamp(moved, minDeg_[j], maxDeg_[j]);
  }
  // Runs with the mutex held, so a rule must work on the State it is given; calling a locking
  // method of the plant from it would deadlock. It sees angles already moved and the cycle already
  // counted.
  if (rule_) rule_(state_);
  // 4. The next perception.
  next_ = PerceptionLocked();
  return out;
}

// The caller must hold the mutex. Time follows from the cycle count: with a start of 10, cycle 0
// reads 10.00 and cycle 3 reads 10.06.
std::string JointPlant::PerceptionLocked() const {
  const double time = startTime_ + CYCLE_S * static_cast<double>(state_.cycle);
  std::string text = "(time (now " + Fixed2(time) + "))(GS (sl 0) (sr 0) (t 0.00) (pm " +
                     state_.playMode + "))(GYR (n torso) (rt " + Fixed2(state_.gyr[0]) + " " +
                     Fixed2(state_.gyr[1]) + " " + Fixed2(state_.gyr[2]) + "))(ACC (n torso) (a " +
                     Fixed2(state_.acc[0]) + " " + Fixed2(state_.acc[1]) + " " + Fixed2(state_.acc[2]) + "))";
  const auto joint = [&](int j) {
    return std::string("(HJ (n ") + PERCEPTOR[j] + ") (ax " + Fixed2(state_.angleDeg[j]) + "))";
  };
  text += joint(1) + joint(0);
  // With the default of 3, cycles 0, 3, 6 and so on carry vision. Zero or a negative number
  // switches it off and also keeps the modulo from dividing by zero.
  if (!state_.seen.empty() && visionEvery_ > 0 && state_.cycle % static_cast<std::uint64_t>(visionEvery_) == 0) {
    text += "(See";
    for (const auto& [name, item] : state_.seen) text += " (" + name + " " + item + ")";
    text += ")";
  }
  for (int j = 2; j < JOINTS; ++j) text += joint(j);
  return text;
}

// Looks at each opening parenthesis in turn. In "(he1 0.5)" the blank is at 4 and the close at 8,
// so the name is "he1" and the number the three characters from 5.
std::vector<std::pair<int, double>> JointPlant::ParseVelocities(const std::string& frame) {
  std::vector<std::pair<int, double>> velocities;
  std::size_t at = 0;
  while ((at = frame.find('(', at)) != std::string::npos) {
    ++at;
    const std::size_t blank = frame.find(' ', at);
    const std::size_t close = frame.find(')', at);
    // "(syn)" has no blank before its close and is skipped here. The index has already passed the
    // parenthesis, so the search still advances.
    if (blank == std::string::npos || close == std::string::npos || blank > close) continue;
    const std::string name = frame.substr(at, blank - at);
    for (int j = 0; j < JOINTS; ++j) {
      if (name != EFFECTOR[j]) continue;
      const std::string number = frame.substr(blank + 1, close - blank - 1);
      char* end = nullptr;
      const double value = std::strtod(number.c_str(), &end);
      // Text that does not start with a number is dropped, and so are infinities and NaN, which
      // would otherwise stick in the angle.
      if (end != number.c_str() && std::isfinite(value)) velocities.emplace_back(j, value);
    }
  }
  return velocities;
}

// Limits are not applied here but in the next step: 200 degrees under the default limits is
// reported once, then becomes 180.
void JointPlant::SetAngle(int joint, double degrees) {
  if (!InRange(joint)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  state_.angleDeg[joint] = degrees;
  // The perception already computed would still show the old angle.
  next_.reset();
}

// minDeg must not exceed maxDeg, as std::clamp requires. The stored perception stays valid because
// angles are only clamped in the next step.
void JointPlant::SetLimits(int joint, double minDeg, double maxDeg) {
  if (!InRange(joint)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  minDeg_[joint] = minDeg;
  maxDeg_[joint] = maxDeg;
}

void JointPlant::SetAcc(double x, double y, double z) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.acc = {x, y, z};
  next_.reset();
}

void JointPlant::SetGyr(double x, double y, double z) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.gyr = {x, y, z};
  next_.reset();
}

void JointPlant::SetPlayMode(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.playMode = name;
  next_.reset();
}

void JointPlant::SetSeen(const std::string& name, double distance, double horizontalDeg, double verticalDeg) {
  const std::string item = "(pol " + Fixed2(distance) + " " + Fixed2(horizontalDeg) + " " + Fixed2(verticalDeg) + ")";
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(state_.seen.begin(), state_.seen.end(),
                            [&name](const auto& entry) { return entry.first == name; });
  // A known name is replaced in place, so items keep the order in which they were first added.
  if (found != state_.seen.end()) {
    found->second = item;
  } else {
    state_.seen.emplace_back(name, item);
  }
  next_.reset();
}

void JointPlant::ClearSeen() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.seen.clear();
  next_.reset();
}

void JointPlant::SetVisionEvery(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  visionEvery_ = n;
  next_.reset();
}

// Shifts the whole clock, even in mid-run: a start of 50 set after 100 cycles makes the next
// perception read 52.00.
void JointPlant::SetStartTime(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  startTime_ = seconds;
  next_.reset();
}

// next_ is kept, so the rule's first effects show one perception after the one already computed.
// An empty rule removes the old one.
void JointPlant::SetRule(Rule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  rule_ = std::move(rule);
}

void JointPlant::HoldAt(std::uint64_t perceptions) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAt_ = perceptions;
  }
  // Notified after the lock is released, so the woken thread can take the mutex at once and check
  // the new hold.
  holdMoved_.notify_all();
}

void JointPlant::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAt_.reset();
  }
  holdMoved_.notify_all();
}

double JointPlant::Angle(int joint) const {
  if (!InRange(joint)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return state_.angleDeg[joint];
}

// Copies the state under one lock, so its angles, velocities and cycle belong together; separate
// Angle calls may span several cycles.
JointPlant::State JointPlant::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::uint64_t JointPlant::Cycles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_.cycle;
}
