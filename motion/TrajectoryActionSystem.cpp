#include "motion/TrajectoryActionSystem.h"

#include "runtime/link/Printable.h"
#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"
#include "runtime/world/WorldModel.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <ios>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

namespace {

// The answer of CompareState while there is no row to compare with, and the start of
// the nearest-row search's running minimum.
constexpr float NO_ROW_DISTANCE = 9999.0f;
// The head pitch is servoed to this angle (degrees), looking down at the field.
constexpr float HEAD_TARGET_DEG = -45.0f;
// Below this error (degrees) the head is left alone, so it does not hunt.
constexpr float HEAD_DEAD_BAND_DEG = 5.0f;
// A stopped continuous trajectory fades its gain down to this percent before it ends.
constexpr double FADE_END_GAIN = 10.0;
constexpr double GAIN_RAMP_STEP = 2.0;

using Situation = TrajectoryActionSystem::Situation;
using Trajectory = TrajectoryActionSystem::Trajectory;

/// Angles are played as floats: a number beyond a float's range would make an infinite
/// target (the cast itself is undefined), and the joint would silently be held.
bool IsPlayableAngle(double degrees) {
  return std::isfinite(degrees) && std::fabs(degrees) <= std::numeric_limits<float>::max();
}

/// Reads one 20-number line into the joints of IndexToJoint; false at the first number
/// that is missing, malformed or no playable angle, leaving it and the rest as they were.
bool ReadLine(std::istream& in, Situation& line) {
  for (int i = 0; i < TrajectoryActionSystem::LINE_LENGTH; ++i) {
    double value = 0;
    if (!(in >> value) || !IsPlayableAngle(value)) return false;
    line[TrajectoryActionSystem::IndexToJoint[i]] = value;
  }
  return true;
}

/// The trajectory of a TRJ file: name, row count, continuous flag (0 or 1), a bias
/// line and row-count lines of 20 angles in degrees, all whitespace-separated. A file
/// cut short keeps 0 for what it lacks; a bad row count refuses the file.
std::optional<Trajectory> ReadTrj(std::istream& in, const std::string& path) {
  Trajectory trajectory;
  long long rowCount = 0;
  if (!(in >> trajectory.name >> rowCount) || rowCount < 1 ||
      rowCount > TrajectoryActionSystem::MAX_ROWS) {
    MessageComposer(2) << "Trajectory file " << path << " has no row count from 1 to "
                       << TrajectoryActionSystem::MAX_ROWS << "; not loaded";
    return std::nullopt;
  }
  int continuous = 0;
  bool complete = static_cast<bool>(in >> continuous) && (continuous == 0 || continuous == 1);
  trajectory.continuous = complete && continuous == 1;
  MessageComposer(7) << "Loading action: " << trajectory.name << " from: " << path
                     << " no: " << rowCount << " continuous: " << (trajectory.continuous ? 1 : 0);

  trajectory.rows.assign(static_cast<std::size_t>(rowCount), Situation{});
  complete = complete && ReadLine(in, trajectory.bias);
  for (Situation& row : trajectory.rows) {
    if (!complete) break;
    complete = ReadLine(in, row);
  }
  if (!complete) {
    MessageComposer(2) << "Trajectory file " << path
                       << " is cut short or malformed; the numbers not read stay 0";
  }
  MessageComposer(7) << "arr size: " << trajectory.rows.size();
  return trajectory;
}

/// The posture of a JST file: a name and 20 angles in degrees, held as a continuous
/// one-row trajectory.
std::optional<Trajectory> ReadJst(std::istream& in, const std::string& path) {
  Trajectory trajectory;
  if (!(in >> trajectory.name)) {
    MessageComposer(2) << "Posture file " << path << " holds no name; not loaded";
    return std::nullopt;
  }
  trajectory.continuous = true;
  MessageComposer(7) << "Loading action: " << trajectory.name << " from: " << path;
  trajectory.rows.assign(1, Situation{});
  if (!ReadLine(in, trajectory.rows.front())) {
    MessageComposer(2) << "Posture file " << path
                       << " is cut short or malformed; the angles not read stay 0";
  }
  MessageComposer(7) << "arr size: " << trajectory.rows.size();
  return trajectory;
}

enum class NumberRead { NUMBER, NO_NUMBER, TOO_LONG };

/// One white-space-separated number of a trajectory stream, taken as operator>> takes
/// it. The stream library keeps every character of a number it reads, so a peer that
/// sends an endless run of digits would fill the memory and never be answered; a text
/// longer than MAX_NUMBER_TEXT is therefore given up on unread. The stream's own errors
/// (a throwing stream's end) pass through as operator>>'s would.
NumberRead ReadStreamNumber(std::istream& stream, double& value, std::string& text) {
  text.clear();
  stream >> std::ws;
  for (int c = stream.peek(); c != std::char_traits<char>::eof() && !std::isspace(c); c = stream.peek()) {
    if (text.size() == TrajectoryActionSystem::MAX_NUMBER_TEXT) return NumberRead::TOO_LONG;
    text.push_back(static_cast<char>(stream.get()));
  }
  std::istringstream parsed(text);
  if (parsed >> value && parsed.eof()) return NumberRead::NUMBER;
  // Reported as operator>> reports it: a throwing stream throws here.
  stream.setstate(std::ios::failbit);
  return NumberRead::NO_NUMBER;
}

}  // namespace

TrajectoryActionSystem::TrajectoryActionSystem(const WorldModel& worldModel) : world_(worldModel) {}

TrajectoryActionSystem::~TrajectoryActionSystem() = default;

// ---------------------------------------------------------------------------------
// The store

bool TrajectoryActionSystem::LoadTRJFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    MessageComposer(2) << "Cannot open trajectory file: " << path;
    return false;
  }
  std::optional<Trajectory> trajectory = ReadTrj(in, path);
  if (!trajectory) return false;
  boost::mutex::scoped_lock lock(storeMutex_);
  AppendLocked(std::move(*trajectory));
  return true;
}

bool TrajectoryActionSystem::LoadJSTFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    MessageComposer(2) << "Cannot open posture file: " << path;
    return false;
  }
  std::optional<Trajectory> trajectory = ReadJst(in, path);
  if (!trajectory) return false;
  boost::mutex::scoped_lock lock(storeMutex_);
  AppendLocked(std::move(*trajectory));
  return true;
}

bool TrajectoryActionSystem::AddTrj(const Trajectory& trajectory, unsigned rowCount) {
  if (rowCount == 0 || rowCount > MAX_ROWS) {
    MessageComposer(2) << "Trajectory " << trajectory.name << " with " << rowCount
                       << " rows refused; it needs 1 to " << MAX_ROWS;
    return false;
  }
  Trajectory added;
  added.name = trajectory.name;
  added.continuous = trajectory.continuous;
  added.kind = trajectory.kind;
  added.rows.assign(rowCount, Situation{});
  MessageComposer(7) << "Loading action: " << added.name << " from stream, no: " << rowCount
                     << " continuous: " << (added.continuous ? 1 : 0);

  boost::mutex::scoped_lock lock(storeMutex_);
  // Trajectories added at run time are played on top of the robot's "Bias" posture.
  // A "Bias" being added now would be its own source: its first row is zeros.
  for (const Trajectory& stored : trajectories_) {
    if (stored.name != "Bias") continue;
    for (int i = 0; i < LINE_LENGTH; ++i) {
      added.bias[IndexToJoint[i]] = stored.rows.front()[IndexToJoint[i]];
    }
    break;
  }
  AppendLocked(std::move(added));
  return true;
}

bool TrajectoryActionSystem::UpdateTrjFromStream(const std::string& name, std::istream& stream) {
  int index = -1;
  std::size_t rowCount = 0;
  {
    boost::mutex::scoped_lock lock(storeMutex_);
    for (std::size_t i = 0; i < trajectories_.size(); ++i) {
      if (trajectories_[i].name == name) {
        index = static_cast<int>(i);
        rowCount = trajectories_[i].rows.size();
        break;
      }
    }
  }
  if (index == -1) {
    Log.log(2, std::string("trying to update an invalid trajectory"));
    return false;
  }

  // The stream may block on the network for a whole trial's worth of numbers: read
  // them all before the action thread is kept out of the store.
  constexpr std::size_t PER_ROW = sizeof(STREAM_JOINTS) / sizeof(STREAM_JOINTS[0]);
  const std::size_t wanted = rowCount * PER_ROW;
  std::vector<double> numbers(wanted);
  std::size_t read = 0;
  std::string text;
  try {
    for (; read < wanted; ++read) {
      const NumberRead result = ReadStreamNumber(stream, numbers[read], text);
      if (result == NumberRead::NO_NUMBER) break;
      if (result == NumberRead::TOO_LONG) {
        MessageComposer(2) << "Trajectory " << name << " not updated: number " << read + 1 << " of " << wanted
                           << " is longer than " << MAX_NUMBER_TEXT << " characters: \""
                           << Printable(text, 80) << "\"";
        return false;
      }
    }
  } catch (const std::ios_base::failure& error) {
    MessageComposer(2) << "Trajectory " << name << " not updated: the stream failed after "
                       << read << " of " << wanted << " numbers (" << error.what() << ")";
    throw;
  }
  if (read < wanted) {
    MessageComposer(2) << "Trajectory " << name << " not updated: the stream gave " << read
                       << " of " << wanted << " numbers";
    return false;
  }
  for (std::size_t i = 0; i < wanted; ++i) {
    if (!IsPlayableAngle(numbers[i])) {
      std::ostringstream why;
      why << "Trajectory " << name << " not updated: number " << i + 1 << " of " << wanted << ", " << numbers[i]
          << ", is no angle a float can hold";
      throw Exception(why.str());
    }
  }

  boost::mutex::scoped_lock lock(storeMutex_);
  Trajectory& trajectory = trajectories_[static_cast<std::size_t>(index)];
  for (std::size_t row = 0; row < rowCount; ++row) {
    for (std::size_t k = 0; k < PER_ROW; ++k) {
      trajectory.rows[row][STREAM_JOINTS[k]] = numbers[row * PER_ROW + k];
    }
  }
  return true;
}

void TrajectoryActionSystem::AppendLocked(Trajectory trajectory) {
  // Registered first, so that a duplicate name leaves the store as it was.
  AddActionName(trajectory.name, static_cast<int>(trajectories_.size()));
  trajectories_.push_back(std::move(trajectory));
}

TrajectoryActionSystem::Trajectory TrajectoryActionSystem::GetTrajectory(int id) const {
  boost::mutex::scoped_lock lock(storeMutex_);
  if (id < 0 || id >= static_cast<int>(trajectories_.size())) return Trajectory{};
  return trajectories_[static_cast<std::size_t>(id)];
}

int TrajectoryActionSystem::TrajectoryCount() const {
  boost::mutex::scoped_lock lock(storeMutex_);
  return static_cast<int>(trajectories_.size());
}

// ---------------------------------------------------------------------------------
// The player

ActionTypeBase TrajectoryActionSystem::GetRunningAction() const {
  return ActionTypeBase(runningType_, TrajectoryAction::TRAJ_SYSTEM_ID, 1);
}

bool TrajectoryActionSystem::SetActionType(const char* name, int slot) {
  Binding binding = Binding::NOT_FOUND;
  {
    boost::mutex::scoped_lock lock(storeMutex_);
    binding = Bind(name, slot);
  }
  return ReportBinding(binding, name);
}

int TrajectoryActionSystem::ActionType(const char* name) const {
  boost::mutex::scoped_lock lock(storeMutex_);
  return ActionSystem::ActionType(name);
}

void TrajectoryActionSystem::SetSystemId(int id) { TrajectoryAction::TRAJ_SYSTEM_ID = id; }

bool TrajectoryActionSystem::IsActing() const { return runningType_ != -1; }

void TrajectoryActionSystem::Stop() { stopRequested_ = true; }

void TrajectoryActionSystem::SwitchToNewAction(ActionTypeBase request) {
  SwitchToNewRequest(ActionRequest{request, TrajectoryAction::gain, 0});
}

void TrajectoryActionSystem::SwitchToNewRequest(const ActionRequest& request) {
  bool valid = false;
  {
    boost::mutex::scoped_lock lock(storeMutex_);
    valid = TrajectoryOfSlotLocked(request.action.type) != -1;
  }
  if (!valid) {
    Refuse(request.number);
    return;
  }
  const Action action{request.action.type, PlayableGain(request.gain), request.action.forward != 0,
                      request.number};
  if (IsActing()) {
    if (runningType_ == action.type && runningForward_ == action.forward) {
      // The same motion again: carry on from the current row and let the gain ramp
      // towards the new target. The run is now this request's, and a turn round of it
      // still waiting is taken back.
      if (pendingAction_.type == action.type) {
        Drop(pendingAction_.number);
        pendingAction_.type = -1;
      }
      runningGain_ = action.gain;
      stopRequested_ = false;
      runningNumber_ = action.number;
      {
        boost::mutex::scoped_lock lock(storeMutex_);
        comparedRequest_ = action.number;
      }
      playingRequest_ = action.number;
      if (playObserver_) playObserver_(action);
    } else {
      // Another motion, or this one the other way round: let this one finish (or fade)
      // first. A gait turned round in mid-step threw the robot (on the server a third of
      // the walks reversed at once fell, none that faded and started again from the
      // nearest row). A newer request replaces an older one still waiting.
      Stop();
      if (pendingAction_.type != -1) Drop(pendingAction_.number);
      pendingAction_ = action;
    }
    return;
  }
  StartActing(action);
}

void TrajectoryActionSystem::Refuse(std::uint64_t number) {
  Log.log(2, std::string("Invalid act type requested!"));
  // Before it counts as finished, so that a waiter that sees it finished also sees why.
  refusedRequest_ = number;
  Drop(number);
}

void TrajectoryActionSystem::Drop(std::uint64_t number) {
  if (number > finishedRequest_) finishedRequest_ = number;
}

int TrajectoryActionSystem::RowCount(int slot) const {
  boost::mutex::scoped_lock lock(storeMutex_);
  const int trajectory = TrajectoryOfSlotLocked(slot);
  return trajectory == -1 ? 0 : ShapeLocked(trajectory).rows;
}

void TrajectoryActionSystem::StartActing(Action action) {
  int trajectory = -1;
  int startRow = 0;
  std::string name;
  {
    boost::mutex::scoped_lock lock(storeMutex_);
    trajectory = TrajectoryOfSlotLocked(action.type);
    if (trajectory != -1) {
      const Trajectory& played = trajectories_[static_cast<std::size_t>(trajectory)];
      const int rows = static_cast<int>(played.rows.size());
      if (played.continuous) {
        // Joining a cyclic motion where the body already is avoids a jerk.
        startRow = FindNearestStartLineLocked(played);
      } else {
        startRow = action.forward || rows == 0 ? 0 : rows - 1;
      }
      name = played.name;
      currentTrajectory_ = trajectory;
      comparedRequest_ = action.number;
      rowTaken_ = false;
    }
  }
  if (trajectory == -1) {
    Refuse(action.number);
    return;
  }
  runningGain_ = action.gain;
  runningForward_ = action.forward;
  runningNumber_ = action.number;
  stopRequested_ = false;
  nextRow_ = startRow;
  gainNow_ = 0;
  runningType_ = action.type;
  playingRequest_ = action.number;
  MessageComposer(7) << "Starting action: " << name;
  if (playObserver_) playObserver_(action);
}

TrajectoryActionSystem::Step TrajectoryActionSystem::GetTargetAngles() {
  if (!stopRequested_) {
    gainNow_ = runningGain_ > gainNow_ ? gainNow_ + GAIN_RAMP_STEP : runningGain_;
  }
  Step step;
  step.trajectory = currentTrajectory_;
  Shape shape;
  {
    boost::mutex::scoped_lock lock(storeMutex_);
    shape = ShapeLocked(step.trajectory);
    step.row = nextRow_;
    currentRow_ = nextRow_;
    rowTaken_ = true;
  }
  nextRow_ += runningForward_ ? 1 : -1;
  goZero_ = false;
  if (shape.continuous) {
    if (nextRow_ == shape.rows) nextRow_ = 0;
    if (nextRow_ == -1) nextRow_ = shape.rows - 1;
  }

  const bool stopping = stopRequested_;
  const bool noRow = step.row < 0 || step.row >= shape.rows;
  const bool lastRowTaken = !shape.continuous && (nextRow_ == shape.rows || nextRow_ == -1);
  const bool ends = noRow || (stopping && (gainNow_ <= FADE_END_GAIN || !shape.continuous)) ||
                    (!stopping && lastRowTaken);
  if (!ends) {
    if (stopping) gainNow_ -= 1;
    step.gain = gainNow_;
    return step;
  }

  MessageComposer(7) << "Finished run, repeat or go to the next action! by stop? "
                     << (stopping ? 1 : 0);
  runningType_ = -1;
  Drop(runningNumber_);
  step.zeros = true;
  if (pendingAction_.type == -1) {
    MessageComposer(7) << "want zeroes";
    goZero_ = true;
  } else {
    const Action pending = pendingAction_;
    StartActing(pending);
    pendingAction_.type = -1;
  }
  step.gain = gainNow_;
  return step;
}

void TrajectoryActionSystem::Act() {
  if (runningType_ == -1) {
    // Nothing to play (the manager keeps a system only while it acts); hold the head.
    SendHead();
    return;
  }
  const Step step = GetTargetAngles();
  if (goZero_ || step.zeros) {
    if (goZero_) {
      goZero_ = false;
      MessageComposer(7) << "going to Zero";
    }
    // The run ended, or a pending one starts at gain 0: hold every joint this cycle.
    for (int joint = NaoBot::NAO_RIGHT_TORSO_SHOULDER; joint < NaoBot::JOINT_COUNT; ++joint) {
      SetJointVelocity(static_cast<NaoBot::Joint>(joint), 0, 0);
    }
    SendHead();
    return;
  }

  Situation row{};
  Situation bias{};
  int kind = 0;
  std::array<JointCoefficients, NaoBot::JOINT_COUNT> coefficients;
  {
    boost::mutex::scoped_lock lock(storeMutex_);
    const Trajectory& played = trajectories_[static_cast<std::size_t>(step.trajectory)];
    row = played.rows[static_cast<std::size_t>(step.row)];
    bias = played.bias;
    kind = played.kind;
    coefficients = jointCoefficients_;
  }
  const auto rowNumber = static_cast<std::uint32_t>(step.row);
  for (int joint = NaoBot::NAO_RIGHT_TORSO_SHOULDER; joint < NaoBot::JOINT_COUNT; ++joint) {
    float speed = 0;
    if (kind == 1) {
      speed = static_cast<float>(row[joint]);
    } else {
      const float measured = MeasuredAngle(joint);
      // A joint the server has not reported yet is held rather than sent "inf".
      if (std::isfinite(measured)) {
        const float target = static_cast<float>(row[joint] + bias[joint]);
        // Degrees times percent, as the robot's trajectories were tuned with.
        double value = (target - measured) * step.gain / 100.0;
        const JointCoefficients& c = coefficients[static_cast<std::size_t>(joint)];
        if (c.fromRow <= rowNumber && rowNumber <= c.toRow) value *= c.k;
        speed = static_cast<float>(value);
      }
    }
    SetJointVelocity(static_cast<NaoBot::Joint>(joint), speed, 0);
  }
  SendHead();
}

void TrajectoryActionSystem::SendHead() {
  const float error = HEAD_TARGET_DEG - MeasuredAngle(NaoBot::NAO_HEAD_NECK);
  float speed = 0;
  if (std::isfinite(error) && std::fabs(error) > HEAD_DEAD_BAND_DEG) speed = error / 5.0f;
  SetJointVelocity(NaoBot::NAO_HEAD_NECK, speed, 0);
}

float TrajectoryActionSystem::CompareState(const std::array<float, LINE_LENGTH>& values,
                                           std::uint64_t request) const {
  boost::mutex::scoped_lock lock(storeMutex_);
  // Another request's row, or a row index left from the run before this one started,
  // says nothing about whether this request's pose was reached.
  if (request != comparedRequest_ || !rowTaken_) return NO_ROW_DISTANCE;
  const int trajectory = currentTrajectory_;
  const int row = currentRow_;
  if (row < 0 || row >= ShapeLocked(trajectory).rows) return NO_ROW_DISTANCE;
  const Trajectory& played = trajectories_[static_cast<std::size_t>(trajectory)];
  const Situation& angles = played.rows[static_cast<std::size_t>(row)];
  float largest = 0;
  for (int i = 0; i < LINE_LENGTH; ++i) {
    const int joint = IndexToJoint[i];
    // What the joint is driven to is the row plus the bias.
    const auto target = static_cast<float>(angles[joint] + played.bias[joint]);
    const float difference = std::fabs(target - values[static_cast<std::size_t>(i)]);
    // A NaN (an angle never reported) must not pass for a reached pose.
    if (!(difference <= largest)) largest = std::isnan(difference) ? NO_ROW_DISTANCE : difference;
  }
  return largest;
}

bool TrajectoryActionSystem::IsInState(unsigned row, float tolerance) const {
  boost::mutex::scoped_lock lock(storeMutex_);
  const int trajectory = currentTrajectory_;
  if (row >= static_cast<unsigned>(ShapeLocked(trajectory).rows)) return false;
  const Trajectory& current = trajectories_[static_cast<std::size_t>(trajectory)];
  for (int joint = NaoBot::NAO_RIGHT_TORSO_SHOULDER; joint < NaoBot::JOINT_COUNT; ++joint) {
    const double difference = MeasuredAngle(joint) - current.rows[row][joint] - current.bias[joint];
    if (!(std::fabs(difference) <= tolerance)) return false;
  }
  return true;
}

int TrajectoryActionSystem::FindNearestStartLine(const Trajectory& trajectory) const {
  return FindNearestStartLineLocked(trajectory);
}

int TrajectoryActionSystem::FindNearestStartLineLocked(const Trajectory& trajectory) const {
  std::array<float, LINE_LENGTH> measured{};
  for (int i = 0; i < LINE_LENGTH; ++i) measured[static_cast<std::size_t>(i)] = MeasuredAngle(IndexToJoint[i]);
  // One pass: each row's largest joint distance against the running minimum, so any
  // number of rows is searched without a table. Unknown angles (+inf) never win, and
  // a NaN never raises a row's distance.
  int nearest = 0;
  float minimum = NO_ROW_DISTANCE;
  for (std::size_t r = 0; r < trajectory.rows.size(); ++r) {
    float largest = 0;
    for (int i = 0; i < LINE_LENGTH; ++i) {
      const auto difference = static_cast<float>(
          std::fabs(trajectory.rows[r][IndexToJoint[i]] - measured[static_cast<std::size_t>(i)]));
      if (difference > largest) largest = difference;
    }
    if (largest < minimum) {
      minimum = largest;
      nearest = static_cast<int>(r);
    }
  }
  return nearest;
}

void TrajectoryActionSystem::SetJointCoefs(
    const std::array<JointCoefficients, NaoBot::JOINT_COUNT>& coefficients) {
  boost::mutex::scoped_lock lock(storeMutex_);
  jointCoefficients_ = coefficients;
}

void TrajectoryActionSystem::SetJointCoef(int joint, JointCoefficients coefficient) {
  if (joint < 0 || joint >= NaoBot::JOINT_COUNT) {
    MessageComposer(2) << "Joint coefficient for invalid joint " << joint << " refused";
    return;
  }
  boost::mutex::scoped_lock lock(storeMutex_);
  jointCoefficients_[static_cast<std::size_t>(joint)] = coefficient;
}

TrajectoryActionSystem::Shape TrajectoryActionSystem::ShapeLocked(int trajectory) const {
  if (trajectory < 0 || trajectory >= static_cast<int>(trajectories_.size())) return Shape{};
  const Trajectory& stored = trajectories_[static_cast<std::size_t>(trajectory)];
  return Shape{static_cast<int>(stored.rows.size()), stored.continuous};
}

int TrajectoryActionSystem::TrajectoryOfSlotLocked(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(typeTable.size())) return -1;
  const int id = typeTable[static_cast<std::size_t>(slot)];
  if (id < 0 || id >= static_cast<int>(trajectories_.size())) return -1;
  return id;
}

double TrajectoryActionSystem::PlayableGain(double gain) {
  if (gain >= 0) return gain;
  // A gain left unset (-1) would drive every joint away from its target.
  MessageComposer(2) << "Trajectory requested at gain " << gain << "; playing at gain 0";
  return 0;
}

float TrajectoryActionSystem::MeasuredAngle(int joint) const { return world_.JointAngle(joint); }
