/*
 * Formats one joint command as text. The joint is checked before the first character is written,
 * so a refused call leaves the stream untouched.
 */
#include "runtime/body/JointCommand.h"

#include "runtime/logging/Logger.h"

#include <cmath>

namespace {

double FiniteOrZero(float value, const char* effector) {
  if (std::isfinite(value)) return value;
  MessageComposer(2) << "Joint velocity " << value << " for " << effector << " is not finite; sending 0";
  return 0.0;
}

}  // namespace

bool AppendJointVelocity(std::ostream& out, NaoBot::Joint joint, float v1, float v2) {
  const int index = static_cast<int>(joint);
  // TIME_DELAY is 22 and is refused here too, which keeps the table lookups below in range.
  if (index < 0 || index >= NaoBot::JOINT_COUNT) {
    MessageComposer(2) << "Joint velocity for invalid joint " << index << " refused";
    return false;
  }
  const char* effector = NaoBot::JointEffector[index];
  // Joint 0 with 0.5 becomes "(he2 0.5)" in the default number format.
  out << '(' << effector << ' ' << FiniteOrZero(v1, effector);
  if (NaoBot::JointType[index] == NaoBot::UNIVERSAL) {
    out << ' ' << FiniteOrZero(v2, effector);
  } else if (v2 != 0.0f) {
    MessageComposer(2) << "The joint " << effector << " needs only 1 parameter!";
  }
  out << ')';
  return true;
}
