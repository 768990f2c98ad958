#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <string>
#include <utility>
#include <vector>

/// Where a robot's camera really is, in the team's own field frame.
struct TruePose {
  Vector3D camera{0, 0, 0.54f};  // camera position, metres
  float headingDeg = 0;          // torso yaw: 0 toward the opponent goal, counter-clockwise
  float pitchDeg = 0;            // torso pitch: positive raises the forward axis
  float rollDeg = 0;             // torso roll about its forward axis: positive lifts its left
  float neckYawDeg = 0;          // the neck turn the robot reports (hj1), positive left
  float headPitchDeg = 0;        // the head pitch the robot reports (hj2), negative down
};

/// What the server would report to a robot at a true pose: the "pol" of any field point
/// (the exact inverse of the polar-to-cartesian rule, without noise), and whole
/// perception messages built from such sightings. For testing self-localisation.
class SyntheticView {
 public:
  explicit SyntheticView(const TruePose& pose, bool leftSide = true);

  /// The camera-frame vector of a field point.
  Vector3D CameraVector(const Vector3D& field) const;
  /// Distance, horizontal and vertical angle of a field point from the camera.
  PolarVector3D Polar(const Vector3D& field) const;
  /// A torso-frame vector in the field frame (torso yaw, pitch and roll, no neck).
  Vector3D TorsoToField(const Vector3D& torso) const;

  /// Own-frame position of a landmark by its server name ("F1L", "G2R", ...).
  Vector3D LandmarkPosition(const std::string& serverName) const;

  /// "(pol D H V)" of a field point.
  std::string Pol(const Vector3D& field) const;
  /// "(F1L (pol ...))" for a landmark by server name.
  std::string Landmark(const std::string& serverName) const;
  /// "(B (pol ...))".
  std::string Ball(const Vector3D& field) const;
  /// "(P (team T) (id N) (head (pol ...)) ...)" with the given limbs at field points.
  std::string Player(const std::string& team, int id,
                     const std::vector<std::pair<std::string, Vector3D>>& limbs) const;
  /// A message at server time `time`: the two head joints, then a See of the items.
  std::string Message(double time, const std::vector<std::string>& seeItems) const;

 private:
  TruePose pose_;
  bool leftSide_;
  double rotation_[3][3];  // camera axes in the field frame, by column
  double torso_[3][3];
};
