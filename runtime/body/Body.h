#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <ostream>

class ParseTree;

/// Base of the robot body models, holding their shared record types. It has no state
/// of its own and no virtual operations.
class Body {
 public:
  /// Selects an axis of a joint; a hinge has only the first.
  enum JointAxis { FIRST_AXIS = 0, SECOND_AXIS = 1 };

  enum AgentFoot { LEFT_FOOT = 0, RIGHT_FOOT = 1 };

  /// One joint's measured state, one record per axis. A plain value.
  ///
  /// The perception thread writes the world model's records while the deciding and
  /// action threads read them unlocked, through the world model's reads; every field is
  /// a plain float, so a reader sees an old or a new value.
  struct JointInfo {
    struct AxisInfo {
      float angle = UnknownAngle;     // last measured angle, degrees
      float sentRate = UnknownAngle;  // kept for SentRate/SetSentRates only
      float rate = UnknownAngle;      // measured rate, radians per second
      float minAngle = -360;          // limits in degrees, stored and never applied
      float maxAngle = 360;
    };

    AxisInfo axes[2];

    float Axis(JointAxis axis) const { return axes[axis].angle; }
    float Rate(JointAxis axis) const { return axes[axis].rate; }
    float SentRate(JointAxis axis) const { return axes[axis].sentRate; }
    void SetSentRates(float firstRate, float secondRate) {
      axes[FIRST_AXIS].sentRate = firstRate;
      axes[SECOND_AXIS].sentRate = secondRate;
    }

    /// Stores a measured angle (degrees) and, when an earlier finite angle is known and
    /// dtSeconds > 0, the rate from the difference wrapped into [-180, 180] degrees.
    /// Non-finite angles are stored but give no rate.
    void SetJointAxis(JointAxis axis, float angleDeg, float dtSeconds);

    /// Reads the items of one joint item of a State block: "axis1" and "axis2" set the
    /// angles, "rate1" and "rate2" the rates; what the items do not give is kept. A value
    /// item without its number is skipped with a level-2 line.
    void ReadJointInfo(const ParseTree& tree);
  };
};

/// Writes the axis-0 angle, a tab and the axis-1 angle in the stream's number format.
std::ostream& operator<<(std::ostream& out, const Body::JointInfo& info);
