#include "motion/StateBasedActionSystem.h"

#include "motion/MotionFileItem.h"
#include "runtime/logging/Logger.h"
#include "runtime/link/ParseTree.h"
#include "runtime/geometry/VectorTypes.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr double PI = 3.141592653589793;
// One control cycle of the simulator, seconds.
constexpr float CYCLE = 0.02f;
// A joint is driven at this many times its entry's rate.
constexpr int RATE_FACTOR = 4;
// Once past its target, a joint whose predicted overshoot is at most 15 degrees
// (0.2617994 radians per cycle, as a speed) counts as arrived.
constexpr float ARRIVED_SPEED = 13.08997f;
constexpr double HOLD_SPEED = 0.02;
// A target of this magnitude or more turns the joint without end.
constexpr float ENDLESS_TARGET = 999;
// Beyond this many radians the angle still to go comes from a corrupt perception or
// target; it is reduced in one step instead of 2-pi by 2-pi, which would not end.
constexpr float WRAP_LIMIT = 1000;

float WrapToPi(float angle) {
  if (std::fabs(angle) > WRAP_LIMIT) angle = static_cast<float>(std::remainder(angle, 2 * PI));
  while (angle > PI) angle = static_cast<float>(angle - 2 * PI);
  while (angle < -PI) angle = static_cast<float>(angle + 2 * PI);
  return angle;
}

}  // namespace

StateBasedActionSystem::StateBasedActionSystem(const WorldModel& world) : worldModel(world) {}

void StateBasedActionSystem::LoadFile(const char* path) {
  const std::string text = ParseTree::LoadFileToString(path);
  // The parser reads a leading blank as an empty key that swallows the whole file, and
  // a file that opens with a comment line starts with one.
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  unsigned position = static_cast<unsigned>(first == std::string::npos ? text.size() : first);
  ParseTree tree;
  tree.Parse(text, position);
  // A stray ')' ends the parse early; what follows it is lost.
  if (!tree.valid || text.find_first_not_of(" \t\r\n\f\v", position) != std::string::npos) {
    MessageComposer(2) << "Action FileLoader: " << (path != nullptr ? path : "")
                       << " not read to its end, reading stopped near character " << position;
  }

  for (const ParseTree::Item& item : tree.items) {
    if (item.first == "State") {
      bodyStates.LoadState(ItemList(item));
    } else if (item.first == "Transition") {
      transitionManager.LoadTransition(ItemList(item));
    } else if (item.first == "Action") {
      const ParseTree* block = ItemList(item);
      const std::string* name =
          block != nullptr && block->items[0].first == "name" ? ItemValue(block->items[0]) : nullptr;
      if (name == nullptr) {
        MessageComposer(7) << "Loading failed, no name field found!";
        return;
      }
      MessageComposer(7) << "\nLoading action: " << *name;
      AddActionName(*name, static_cast<int>(actions.size()));
      Action action;
      action.LoadAction(block, bodyStates);
      if (action.phases[Action::ACTING].empty()) {
        MessageComposer(2) << "Action FileLoader: action " << *name
                           << " has no Acting states; it cannot be started";
      }
      actions.push_back(action);
    } else {
      MessageComposer(2) << "Action FileLoader: unknown tag encountered -> " << item.first;
    }
  }
}

ActionTypeBase StateBasedActionSystem::GetRunningAction() const {
  return ActionTypeBase(runningType, SBAction::ST_SYSTEM_ID, 1);
}

void StateBasedActionSystem::SetSystemId(int id) { SBAction::ST_SYSTEM_ID = id; }

std::string StateBasedActionSystem::ActionName(int id) const {
  for (const auto& entry : actionIds) {
    if (entry.second == id) return entry.first;
  }
  return std::to_string(id);
}

std::string StateBasedActionSystem::RefusalReason(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= typeTable.size()) {
    return "Invalid act type requested!";
  }
  const int id = typeTable[slot];
  if (id < 0 || static_cast<std::size_t>(id) >= actions.size()) {
    return "Invalid act type requested!";
  }
  if (actions[id].phases[Action::ACTING].empty()) {
    return "Action " + ActionName(id) + " has no Acting states; request refused";
  }
  return "";
}

void StateBasedActionSystem::SwitchToNewAction(ActionTypeBase request) {
  const int type = request.type;
  const std::string refusal = RefusalReason(type);
  if (!refusal.empty()) {
    MessageComposer(2) << refusal;
    return;
  }
  if (runningType == -1) {
    StartActing(type);
  } else if (type == runningType) {
    currentAction.load()->stopRequested = false;
  } else {
    pendingType = type;
    currentAction.load()->stopRequested = true;
  }
}

void StateBasedActionSystem::Stop() {
  if (Action* action = currentAction.load()) action->stopRequested = true;
}

std::string StateBasedActionSystem::CurrentStepName() const {
  if (currentTransition == nullptr || currentTransition->currentStep < 0 ||
      static_cast<std::size_t>(currentTransition->currentStep) >= currentTransition->steps.size()) {
    return "";
  }
  return currentTransition->steps[currentTransition->currentStep].name;
}

void StateBasedActionSystem::StartActing(int type) {
  runningType = type;
  stepStartTime = worldModel.CurrentTime();
  Action& action = actions[typeTable[type]];
  // A stop left over from an earlier run must not cut this one short.
  action.stopRequested = false;
  currentAction = &action;
  fromState = action.CurrentState();
  toState = action.NextState();
  currentTransition = transitionManager.Transition(fromState, toState);
  if (currentTransition == nullptr && !FindTransition(true)) return;
  MessageComposer(7) << "Start act " << runningType << " in step: " << CurrentStepName();
  MessageComposer(7) << "From state " << bodyStates.StateName(fromState) << " to "
                     << bodyStates.StateName(toState);
}

bool StateBasedActionSystem::EndAction() {
  MessageComposer(7) << "Switching to the next action..." << pendingType;
  currentAction.load()->Reset();
  currentTransition = nullptr;
  runningType = pendingType;
  pendingType = -1;
  if (runningType == -1) {
    currentAction = nullptr;
    fromState = -1;
    toState = -1;
    return false;
  }
  // The next action starts from the posture just reached: fromState stays.
  Action& next = actions[typeTable[runningType]];
  next.Reset();
  next.holdFirst = true;
  currentAction = &next;
  toState = next.CurrentState();
  return true;
}

bool StateBasedActionSystem::FindTransition(bool starting) {
  // One pass over the action's entries visits every pair of postures it can play;
  // a continuous action with no transition anywhere would otherwise loop for ever.
  std::size_t budget = currentAction.load()->EntryCount() + 1;
  while (currentTransition == nullptr) {
    Action& action = *currentAction.load();
    action.ChangeState();
    fromState = toState;
    toState = action.NextState();
    const bool exhausted = budget-- == 0;
    if (toState == -1 || exhausted) {
      if (exhausted && toState != -1) {
        MessageComposer(2) << "Action " << ActionName(static_cast<int>(&action - actions.data()))
                           << " has no transition between any two of its postures; ending it";
      }
      if (starting) MessageComposer(7) << "Can't start action!";
      if (!EndAction()) return false;
      starting = false;
      budget = currentAction.load()->EntryCount() + 1;
    }
    currentTransition = transitionManager.Transition(fromState, toState);
  }
  return true;
}

void StateBasedActionSystem::GotoNextStep() {
  stepStartTime = worldModel.CurrentTime();
  TransitionData& transition = *currentTransition;
  ++transition.currentStep;
  if (static_cast<std::size_t>(transition.currentStep) < transition.steps.size()) {
    MessageComposer(7) << "Acting in step " << transition.steps[transition.currentStep].name;
    return;
  }
  transition.currentStep = 0;
  currentTransition = nullptr;
  if (!FindTransition(false)) return;
  MessageComposer(7) << "New step " << CurrentStepName();
  MessageComposer(7) << "Changed state to " << bodyStates.StateName(fromState) << " going to "
                     << bodyStates.StateName(toState);
}

void StateBasedActionSystem::Act() {
  const bool trace = Log.isInLogLevel(14);
  if (trace) MessageComposer(14) << "\n-- StateBasedActionSystem::Act --";
  if (!IsActing()) {
    if (trace) MessageComposer(14) << "Nothing to be done!!!";
    return;
  }
  stepDone = true;

  cycleSpeeds.clear();
  TransitionData& transition = *currentTransition;
  // A transition without steps (the loader drops them) counts as finished.
  if (static_cast<std::size_t>(transition.currentStep) < transition.steps.size()) {
    TransitionData::StepData& step = transition.steps[transition.currentStep];
    for (TransitionData::JointTransitionData& entry : step.entries) entry.UpdateValues(&transition);
    for (const TransitionData::JointTransitionData& entry : step.entries) {
      if (entry.joint < 0 || entry.joint >= NaoBot::JOINT_COUNT) {
        const float spent = worldModel.CurrentTime() - stepStartTime;
        if (trace) {
          MessageComposer(14) << "Start Time: " << stepStartTime << " spent simtime:" << spent
                              << " Delay: " << entry.rate[0];
        }
        // An endless pause (a parameter may give one) would hold its step for good.
        if (spent < entry.rate[0] && std::isfinite(entry.rate[0])) stepDone = false;
        continue;
      }
      const NaoBot::Joint joint = static_cast<NaoBot::Joint>(entry.joint);
      const float v1 = GetNewJointRate(entry, Body::FIRST_AXIS);
      const float v2 =
          NaoBot::JointType[joint] == NaoBot::HINGE ? 0 : GetNewJointRate(entry, Body::SECOND_AXIS);
      if (trace) {
        MessageComposer(14) << "Sending joint command: " << NaoBot::JointName[joint] << " " << v1
                            << " " << v2 << "\n";
      }
      cycleSpeeds.push_back({joint, v1, v2});
      if (!driven[joint]) {
        driven[joint] = true;
        drivenJoints.push_back(joint);
      }
    }
  }

  newStep = false;
  if (stepDone) {
    GotoNextStep();
    braking = false;
    newStep = true;
  }

  if (!IsActing()) {
    // The simulator keeps a joint's last speed: stop every joint the played steps
    // drove, not only the last step's (a closing pause commands none).
    MessageComposer(7) << "going to Zero";
    for (NaoBot::Joint joint : drivenJoints) {
      SetJointVelocity(joint, 0, 0);
      driven[joint] = false;
    }
    drivenJoints.clear();
    return;
  }
  for (const JointSpeeds& speeds : cycleSpeeds) SetJointVelocity(speeds.joint, speeds.v1, speeds.v2);
}

std::optional<StateBasedActionSystem::RateInputs> StateBasedActionSystem::ReadRateInputs(
    const TransitionData::JointTransitionData& entry, Body::JointAxis axis) const {
  // The rate operations are public: an entry that names no joint (the pause, 22) has
  // no speed, and indexes no joint table.
  if (entry.joint < 0 || entry.joint >= NaoBot::JOINT_COUNT) return std::nullopt;
  RateInputs in;
  in.rate = entry.rate[axis];
  in.target = entry.target[axis];
  if (!std::isfinite(in.rate) || in.rate < 0.001) return std::nullopt;
  if (IsUnknown(in.target) || std::isnan(in.target)) return std::nullopt;
  // The measured rate is unknown until the joint's second angle perception.
  in.measuredRate = worldModel.JointRate(entry.joint, axis);
  if (!std::isfinite(in.measuredRate)) in.measuredRate = 0;
  const float angle = worldModel.JointAngle(entry.joint, axis);
  // A joint never perceived: nothing to steer by, and nothing to wait for.
  if (!std::isfinite(angle)) return std::nullopt;
  in.endless = std::fabs(in.target) >= ENDLESS_TARGET;
  if (in.endless) return in;
  const float difference = static_cast<float>((in.target - angle) * DEG_TO_RAD);
  // The angle still to go after the coming cycle.
  in.left = WrapToPi(difference - CYCLE * in.measuredRate);
  return in;
}

float StateBasedActionSystem::GetNewJointRate(const TransitionData::JointTransitionData& entry,
                                              Body::JointAxis axis) {
  const std::optional<RateInputs> in = ReadRateInputs(entry, axis);
  if (!in) return 0;
  const float rate = in->rate;
  const float target = in->target;
  const float measuredRate = in->measuredRate;
  if (in->endless) return (target >= 0 ? 1 : -1) * RATE_FACTOR * rate;
  const float angle = worldModel.JointAngle(entry.joint, axis);
  const float need = in->left / CYCLE;
  const int dir = need >= 0 ? 1 : -1;
  int& recorded = directions[entry.joint][axis];
  if (newStep || recorded == 0) recorded = dir;
  const int direction = recorded;

  if (direction != dir) {
    // The target has been passed.
    if (std::fabs(need) <= ARRIVED_SPEED) return 0;
    recorded = dir;
    stepDone = false;
    if (Log.isInLogLevel(14)) MessageComposer(14) << "prec!";
    return dir * RATE_FACTOR * rate;
  }
  if (std::fabs(need) > HOLD_SPEED) {
    stepDone = false;
    if (Log.isInLogLevel(14)) {
      MessageComposer(14) << "dist  Axis: " << static_cast<int>(axis) << " rt: " << measuredRate
                          << " diff: " << need * HOLD_SPEED << " HP: " << 0.2617994
                          << " angle: " << angle << " target: " << target << " rate: " << rate;
    }
    return direction * RATE_FACTOR * rate;
  }
  return dir * RATE_FACTOR * rate;
}

float StateBasedActionSystem::GetNewJointRate2(const TransitionData::JointTransitionData& entry,
                                               Body::JointAxis axis) {
  const std::optional<RateInputs> in = ReadRateInputs(entry, axis);
  if (!in) return 0;
  const float rate = in->rate;
  const float measuredRate = in->measuredRate;
  if (in->endless) return (in->target >= 0 ? 1 : -1) * rate;
  const float left = in->left;
  const float need = left / CYCLE;
  const int dir = need >= 0 ? 1 : -1;
  if (newStep || directions[entry.joint][axis] == 0) directions[entry.joint][axis] = dir;

  // How far the joint still turns if it slows down by 0.2 rate per cycle from now on,
  // over at most six cycles.
  const float slowDown = 0.2f * rate;
  float speed = std::fabs(measuredRate);
  float travel = 0;
  for (int cycle = 0; cycle < 6 && speed > 0; ++cycle) {
    speed -= slowDown;
    if (speed > 0) travel += speed * CYCLE;
  }
  const bool towardsTarget = measuredRate * left > 0;
  if (braking || (towardsTarget && travel >= std::fabs(left))) {
    braking = true;
    const float slower = std::fabs(measuredRate) > slowDown
                             ? measuredRate - (measuredRate > 0 ? slowDown : -slowDown)
                             : 0;
    if (Log.isInLogLevel(14)) {
      MessageComposer(14) << "braking rt: " << measuredRate << " to go: " << left
                          << " speed: " << slower;
    }
    return slower;
  }
  float speedWanted = std::fmax(-rate, std::fmin(rate, need));
  const float maxChange = 0.1f * rate;
  speedWanted = std::fmax(measuredRate - maxChange, std::fmin(measuredRate + maxChange, speedWanted));
  if (Log.isInLogLevel(14)) {
    MessageComposer(14) << "accelerating rt: " << measuredRate << " to go: " << left
                        << " speed: " << speedWanted;
  }
  return speedWanted;
}

void StateBasedActionSystem::CheckStability() {
  const Vector3D gyro = worldModel.GyroRate();
  if (stepDone && std::fabs(gyro.x) > 5) {
    MessageComposer(15) << "X Gyro Alarming... "
                        << "xyz( " << gyro.x << ", " << gyro.y << ", " << gyro.z << " )";
    stepDone = false;
  }
}
