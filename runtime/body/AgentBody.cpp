/*
 * Keeps one body state in step with two sources of text: the setters store single perceptions as
 * they arrive, and ReadState loads a parsed State block, the form that SaveAgentState writes. Both
 * routes turn a name into a joint number through a map and use that number as the index into the
 * joint records, which the constructor sizes before anything else can run. A joint name or
 * perceptor name that no map holds is logged and leaves the body unchanged.
 */
#include "runtime/body/AgentBody.h"

#include "runtime/logging/Logger.h"
#include "runtime/link/ParseTree.h"
#include "runtime/link/SExpressionWriter.h"

#include <cstdlib>

namespace {

// Names come from server frames and motion files; an error line shows at most this
// much of them.
constexpr std::size_t MAX_ECHOED_NAME = 80;

std::string Clip(const std::string& text) { return text.substr(0, MAX_ECHOED_NAME); }

// An item without a list of its own has a null second member and counts as having no values, so
// HasValues also tells callers that the pointer may be dereferenced.
std::size_t ValueCount(const ParseTree::Item& item) {
  return item.second ? item.second->items.size() : 0;
}

// State blocks come from files: an item short of its values is reported and skipped
// rather than read past its end.
bool HasValues(const ParseTree::Item& item, std::size_t needed) {
  const std::size_t have = ValueCount(item);
  if (have >= needed) return true;
  MessageComposer(2) << "Skipped item " << Clip(item.first) << ": needs " << needed
                     << (needed == 1 ? " value" : " values") << ", has " << have;
  return false;
}

// Neither the list pointer nor the index is checked here, so a HasValues call must come first.
// Text that does not start with a number reads as 0.
float ValueAt(const ParseTree::Item& item, std::size_t index) {
  // strtod reads "inf", the text of an unknown value, back as the unknown value.
  return static_cast<float>(std::strtod(item.second->items[index].first.c_str(), nullptr));
}

// Callers check HasValues(item, 3) first.
Vector3D VectorOf(const ParseTree::Item& item) {
  return {ValueAt(item, 0), ValueAt(item, 1), ValueAt(item, 2)};
}

// Function-local statics: the first caller fills each map, on any thread and even
// during the construction of another static object, and later callers wait for that.
const NaoBot::JointMap& PerceptorMap() {
  static const NaoBot::JointMap map = [] {
    NaoBot::JointMap filled;
    NaoBot::FillJointPerceptorMap(filled);
    return filled;
  }();
  return map;
}

const NaoBot::JointMap& NameMap() {
  static const NaoBot::JointMap map = [] {
    NaoBot::JointMap filled;
    NaoBot::FillJointNameMap(filled);
    // Must follow the fill: FillJointNameMap leaves a map that already holds anything untouched,
    // so with this entry put in first it would stay the only one.
    filled["TIME_DELAY"] = NaoBot::TIME_DELAY;
    return filled;
  }();
  return map;
}

}  // namespace

const NaoBot::JointMap& AgentBody::jointPerceptorMap = PerceptorMap();
const NaoBot::JointMap& AgentBody::jointNameMap = NameMap();

// The vector starts empty and leaves here with 22 records. Every use of a joint number as an index
// relies on that size.
AgentBody::AgentBody() { NaoBot::FillJointInfos(joints); }

NaoBot::Joint AgentBody::joint(std::string name) {
  // Goes through the function and not through jointNameMap, because that reference may still be
  // unbound while other static objects are being constructed.
  const NaoBot::JointMap& map = NameMap();
  const auto found = map.find(name);
  if (found == map.end()) {
    MessageComposer(2) << "Joint not found: " << Clip(name);
    // This value is 22, one past the last joint record, so a caller must compare against it before
    // indexing, as ReadState does.
    return NaoBot::TIME_DELAY;
  }
  return found->second;
}

void AgentBody::SetJointInfo(const std::string& perceptor, float dtSeconds, JointAxis axis,
                             float angleDeg) {
  const NaoBot::JointMap& map = PerceptorMap();
  const auto found = map.find(perceptor);
  if (found == map.end()) {
    MessageComposer(2) << "Unknown joint percept received: " << Clip(perceptor);
    return;
  }
  // The perceptor map holds only 0 to 21, so the number needs no range check before it indexes the
  // tables. "hj1" gives 1 and "hj2" gives 0, since the head's pitch joint comes first.
  const NaoBot::Joint j = found->second;
  MessageComposer(4) << NaoBot::JointName[j] << " (" << static_cast<int>(axis) << " "
                     << angleDeg << ")";
  // The record derives the rate from its previous angle before replacing it. Going from 179 to
  // -179 degrees in 0.02 s counts as +2 degrees, about 1.75 radians per second.
  joints[j].SetJointAxis(axis, angleDeg, dtSeconds);
}

// There is one gyro field, so each reading replaces the last whatever its name; the name only
// reaches the log.
void AgentBody::SetGyroRate(const std::string& name, const Vector3D& rate) {
  gyroRate = rate;
  MessageComposer(4) << "Gyro " << name << ": " << rate;
}

void AgentBody::SetAcceleration(const std::string& name, const Vector3D& value) {
  acceleration = value;
  MessageComposer(4) << "Acceleration of " << name << ": " << value;
}

void AgentBody::SetForceResistanceInfo(const std::string& name, const Vector3D& center,
                                       const Vector3D& force) {
  if (name == "lf") {
    leftFootCenter = center;
    leftFootForce = force;
  } else {
    rightFootCenter = center;
    rightFootForce = force;
  }
  MessageComposer(4) << "FRP " << name << ": center->" << center << " force->" << force;
}

// The tags must stay equal to those ReadState, ReadFootForce and ReadJointInfo compare with, or a
// saved block no longer loads. Joint limits and sent rates are not written.
void AgentBody::SaveAgentState(std::ostream& out, const std::string& name) const {
  SExpressionWriter writer(out, "State");
  writer.BeginSub("name").AddValue(name).EndSub();
  writer.AddVector3D("Gyro", gyroRate);
  out << "\n";

  writer.BeginSub("LeftFootForce");
  writer.AddVector3D("Center", leftFootCenter).AddVector3D("Force", leftFootForce);
  writer.EndSub();
  out << "\n";
  writer.BeginSub("RightFootForce");
  writer.AddVector3D("Center", rightFootCenter).AddVector3D("Force", rightFootForce);
  writer.EndSub();
  out << "\n";

  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
    const JointInfo& info = joints[j];
    // Every Nao joint is a hinge in the type table, so no second-axis items are written, and
    // loading such a block keeps the second-axis values the body already had.
    const bool twoAxes = NaoBot::JointType[j] == NaoBot::UNIVERSAL;
    writer.BeginSub(NaoBot::JointName[j]);
    writer.BeginSub("axis1").AddValue(info.Axis(FIRST_AXIS)).EndSub();
    if (twoAxes) writer.BeginSub("axis2").AddValue(info.Axis(SECOND_AXIS)).EndSub();
    writer.BeginSub("rate1").AddValue(info.Rate(FIRST_AXIS)).EndSub();
    if (twoAxes) writer.BeginSub("rate2").AddValue(info.Rate(SECOND_AXIS)).EndSub();
    writer.EndSub();
    out << "\n";
  }
  // The writer's destructor closes the block with ")" and two newlines.
}

std::string AgentBody::ReadState(const ParseTree& tree) {
  std::string name = "none";
  MessageComposer(8) << "Reading new state...";
  // Items may come in any order, and when a tag is repeated the later values overwrite the earlier
  // ones.
  for (const ParseTree::Item& item : tree.items) {
    const std::string& tag = item.first;
    if (tag == "name") {
      if (HasValues(item, 1)) name = item.second->items.front().first;
    } else if (tag == "Gyro") {
      if (HasValues(item, 3)) gyroRate = VectorOf(item);
    } else if (tag == "LeftFootForce" || tag == "RightFootForce") {
      // One value is enough here: it proves the list exists, and ReadFootForce checks the three
      // numbers of each vector itself.
      if (HasValues(item, 1)) {
        ReadFootForce(tag == "LeftFootForce" ? LEFT_FOOT : RIGHT_FOOT, *item.second);
      }
    } else {
      // Any tag not matched above is taken for a joint name.
      const NaoBot::Joint j = joint(tag);
      if (j == NaoBot::TIME_DELAY) {
        // A pause has no joint record. joint() reported every other name already.
        if (tag == "TIME_DELAY") MessageComposer(2) << "Joint not found: " << tag;
        continue;
      }
      if (HasValues(item, 1)) joints[j].ReadJointInfo(*item.second);
    }
  }
  MessageComposer(8) << "Reading finished for state: " << name;
  return name;
}

void AgentBody::ReadFootForce(AgentFoot foot, const ParseTree& tree) {
  // The references pick the foot once, so the loop writes straight into this body and a missing or
  // short item leaves that vector as it was.
  Vector3D& center = foot == LEFT_FOOT ? leftFootCenter : rightFootCenter;
  Vector3D& force = foot == LEFT_FOOT ? leftFootForce : rightFootForce;
  for (const ParseTree::Item& item : tree.items) {
    if (item.first == "Center") {
      if (HasValues(item, 3)) center = VectorOf(item);
    } else if (item.first == "Force") {
      if (HasValues(item, 3)) force = VectorOf(item);
    } else {
      MessageComposer(2) << "Unknown tag in FRP " << Clip(item.first);
    }
  }
  MessageComposer(8) << "\tReading FRP for " << (foot == LEFT_FOOT ? "left" : "right")
                     << " foot: " << center << force;
}
