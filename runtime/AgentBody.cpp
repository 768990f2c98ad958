/*
 * Files named joint and sensor readings into the body's stored state. Two tables, each filled once
 * on first use, map perceptor names and joint names to joint numbers; a joint reading then updates
 * the entry of joints with that number. Gyro, acceleration and foot force values simply replace
 * the previous ones. An unknown joint name is logged at level 2 and changes nothing.
 */
#include "runtime/AgentBody.h"

#include "runtime/Logger.h"

namespace {

// Names come from server frames and motion files; an error line shows at most this
// much of them.
constexpr std::size_t MAX_ECHOED_NAME = 80;

std::string Clip(const std::string& text) { return text.substr(0, MAX_ECHOED_NAME); }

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
    // With this entry the name "TIME_DELAY" resolves without an error line, yet joint() returns
    // the same value for an unknown name, so the result alone cannot tell the two apart.
    filled["TIME_DELAY"] = NaoBot::TIME_DELAY;
    return filled;
  }();
  return map;
}

}  // namespace

// The methods here call the functions instead of these references, which are bound only when this
// file's statics are initialized.
const NaoBot::JointMap& AgentBody::jointPerceptorMap = PerceptorMap();
const NaoBot::JointMap& AgentBody::jointNameMap = NameMap();

AgentBody::AgentBody() { NaoBot::FillJointInfos(joints); }

NaoBot::Joint AgentBody::joint(std::string name) {
  const NaoBot::JointMap& map = NameMap();
  const auto found = map.find(name);
  if (found == map.end()) {
    MessageComposer(2) << "Joint not found: " << Clip(name);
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
  const NaoBot::Joint j = found->second;
  MessageComposer(4) << NaoBot::JointName[j] << " (" << static_cast<int>(axis) << " "
                     << angleDeg << ")";
  // The angle comes before the time here, the reverse of this method's own parameters; both are
  // floats, so a swap would still compile. The rate follows from the stored angle: 170 then -170
  // degrees within 0.02 s is a turn of +20 degrees, about 17.45 rad/s.
  joints[j].SetJointAxis(axis, angleDeg, dtSeconds);
}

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
  // Only "lf" selects the left foot; any other name updates the right one.
  if (name == "lf") {
    leftFootCenter = center;
    leftFootForce = force;
  } else {
    rightFootCenter = center;
    rightFootForce = force;
  }
  MessageComposer(4) << "FRP " << name << ": center->" << center << " force->" << force;
}
