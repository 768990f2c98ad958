#include "runtime/Body.h"

#include <cmath>

namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;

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

std::ostream& operator<<(std::ostream& out, const Body::JointInfo& info) {
  return out << info.Axis(Body::FIRST_AXIS) << '\t' << info.Axis(Body::SECOND_AXIS);
}
