#include "runtime/body/Body.h"

#include "runtime/logging/Logger.h"
#include "runtime/link/ParseTree.h"
#include "runtime/geometry/VectorTypes.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The difference of two angles brought into (-180, 180] when it was above 180 and into
// [-180, 180) when it was below -180, as subtracting or adding whole turns would, but
// in constant time: an outside angle of 1e38 must not keep the perception thread busy.
// fmod is exact, so ordinary values give the same result as repeated subtraction.
double WrapDifference(double d) {
  if (d > 180) {
    double r = std::fmod(d, 360.0);  // [0, 360)
    if (r > 180) r -= 360;
    return r;
  }
  if (d < -180) {
    double r = std::fmod(d, 360.0);  // (-360, 0]
    if (r < -180) r += 360;
    return r + 0.0;  // a whole number of turns gives +0, as adding 360 would
  }
  return d;
}

}  // namespace

void Body::JointInfo::SetJointAxis(JointAxis axis, float angleDeg, float dtSeconds) {
  AxisInfo& record = axes[axis];
  if (dtSeconds > 0 && std::isfinite(record.angle) && std::isfinite(angleDeg)) {
    const double d = WrapDifference(static_cast<double>(angleDeg) - record.angle);
    record.rate = static_cast<float>(d * DEG_TO_RAD / dtSeconds);
  }
  record.angle = angleDeg;
}

void Body::JointInfo::ReadJointInfo(const ParseTree& tree) {
  for (const ParseTree::Item& item : tree.items) {
    const std::string& tag = item.first;
    float* field = nullptr;
    if (tag == "axis1") {
      field = &axes[FIRST_AXIS].angle;
    } else if (tag == "axis2") {
      field = &axes[SECOND_AXIS].angle;
    } else if (tag == "rate1") {
      field = &axes[FIRST_AXIS].rate;
    } else if (tag == "rate2") {
      field = &axes[SECOND_AXIS].rate;
    } else {
      MessageComposer(8) << "Unknown joint info tag: " << tag;
      continue;
    }
    if (!item.second || item.second->items.empty()) {
      MessageComposer(2) << "Skipped item " << tag << ": needs 1 value, has 0";
      continue;
    }
    // strtod reads "inf", the text of an unknown value, back as the unknown value.
    *field = static_cast<float>(std::strtod(item.second->items.front().first.c_str(), nullptr));
  }
  MessageComposer(8) << "\tReading joint info: " << Axis(FIRST_AXIS) << " " << Axis(SECOND_AXIS)
                     << " " << Rate(FIRST_AXIS) << " " << Rate(SECOND_AXIS);
}

std::ostream& operator<<(std::ostream& out, const Body::JointInfo& info) {
  return out << info.Axis(Body::FIRST_AXIS) << '\t' << info.Axis(Body::SECOND_AXIS);
}
