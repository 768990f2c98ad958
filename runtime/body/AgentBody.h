#pragma once

#include "runtime/body/Body.h"
#include "runtime/body/NaoBot.h"
#include "runtime/geometry/VectorTypes.h"

#include <ostream>
#include <string>
#include <vector>

class ParseTree;

/// One state of the Nao's body: the angle and rate of every joint, the gyroscope and
/// accelerometer readings and the two feet's force readings. An ordinary copyable value.
///
/// The world model owns the agent's own body: its perception parsers on the perception
/// thread are the only callers of the setters, and the deciding and action threads read
/// the fields unlocked, through the world model's reads. The motion system keeps further
/// bodies as named postures.
class AgentBody : public Body {
 public:
  /// Perceptor name ("hj1" ...) to joint. Filled once, by whichever thread first needs
  /// it, and never changed afterwards, so any thread may read it. These references are
  /// bound during static initialisation: read them once main has started (joint() and
  /// the setters are safe at any time).
  static const NaoBot::JointMap& jointPerceptorMap;
  /// Joint name ("NAO_HEAD_NECK" ...) to joint, plus "TIME_DELAY" to 22. Filled once,
  /// as jointPerceptorMap.
  static const NaoBot::JointMap& jointNameMap;

  /// Every value unknown; 22 joint records with the table's axis-0 limits.
  AgentBody();

  /// The joint with that name; "TIME_DELAY" and unknown names give NaoBot::TIME_DELAY
  /// (22), an unknown name with a level-2 line.
  static NaoBot::Joint joint(std::string name);

  /// Stores one measured joint angle (degrees) for the joint with that perceptor name;
  /// dtSeconds is the time between the last two perceptions, for the rate.
  void SetJointInfo(const std::string& perceptor, float dtSeconds, JointAxis axis,
                    float angleDeg);
  void SetGyroRate(const std::string& name, const Vector3D& rate);
  void SetAcceleration(const std::string& name, const Vector3D& acceleration);
  /// "lf" is the left foot; any other name, not only "rf", is the right foot.
  void SetForceResistanceInfo(const std::string& name, const Vector3D& center,
                              const Vector3D& force);

  /// Appends this body as a State block named `name` to the stream, in the stream's
  /// number format (unknown values as "inf"); does not flush. The acceleration is not
  /// part of a State block.
  void SaveAgentState(std::ostream& out, const std::string& name) const;

  /// Reads the items of a State block (the list under "State") into this body and
  /// returns the state's name, "none" when it has none. Values the block does not give
  /// are kept. Items that name no joint or lack their values are skipped with a line.
  std::string ReadState(const ParseTree& tree);

  /// Reads the "Center" and "Force" items of one foot entry of a State block.
  void ReadFootForce(AgentFoot foot, const ParseTree& tree);

  std::vector<JointInfo> joints;  // exactly NaoBot::JOINT_COUNT, indexed by NaoBot::Joint
  Vector3D acceleration = UnknownVector3D;  // as the server sends it
  Vector3D gyroRate = UnknownVector3D;      // as the server sends it
  Vector3D leftFootCenter = UnknownVector3D;
  Vector3D leftFootForce = UnknownVector3D;
  Vector3D rightFootCenter = UnknownVector3D;
  Vector3D rightFootForce = UnknownVector3D;
};
