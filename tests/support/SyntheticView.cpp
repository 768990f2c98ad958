/*
 * Computes what a camera at a known pose sees of given field points and writes it as perception
 * text. The constructor turns the pose's angles into two rotation matrices, one for the torso and
 * one for the camera, and the other methods only read them. A field point goes through Polar into
 * a pol expression, which the landmark, ball and player texts wrap; Message joins such texts with
 * the two head joint angles. The camera position and the torso's angles are not written into the
 * message.
 */
#include "tests/support/SyntheticView.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double DEG = 3.14159265358979323846 / 180;

using Matrix = double[3][3];

void Multiply(const Matrix a, const Matrix b, Matrix out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      out[r][c] = 0;
      for (int k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
    }
}

// Column 0 is the turned forward axis, (cos, sin, 0), so a positive angle turns it toward +y.
// Serves both the torso heading and the neck.
void Yaw(double deg, Matrix m) {
  const double c = std::cos(deg * DEG), s = std::sin(deg * DEG);
  const double values[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[r][k] = values[r][k];
}

// Raises the forward (x) axis by deg.
void Pitch(double deg, Matrix m) {
  const double c = std::cos(deg * DEG), s = std::sin(deg * DEG);
  const double values[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[r][k] = values[r][k];
}

// Lifts the left (y) axis by deg.
void Roll(double deg, Matrix m) {
  const double c = std::cos(deg * DEG), s = std::sin(deg * DEG);
  const double values[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[r][k] = values[r][k];
}

// Multiplies left to right, so the last factor acts on a vector first. Each product needs a matrix
// of its own because Multiply clears and fills its output while still reading its inputs.
void Chain(std::initializer_list<const double (*)[3]> factors, Matrix out) {
  Matrix result = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const double(*factor)[3] : factors) {
    Matrix next;
    Multiply(result, factor, next);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) result[r][c] = next[r][c];
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = result[r][c];
}

}  // namespace

SyntheticView::SyntheticView(const TruePose& pose, bool leftSide) : pose_(pose), leftSide_(leftSide) {
  Matrix yaw, pitch, roll, neck, head;
  Yaw(pose.headingDeg, yaw);
  Pitch(pose.pitchDeg, pitch);
  Roll(pose.rollDeg, roll);
  Yaw(pose.neckYawDeg, neck);
  Pitch(pose.headPitchDeg, head);
  Chain({yaw, pitch, roll}, torso_);
  Chain({yaw, pitch, roll, neck, head}, rotation_);
}

Vector3D SyntheticView::CameraVector(const Vector3D& field) const {
  const double d[3] = {static_cast<double>(field.x) - pose_.camera.x,
                       static_cast<double>(field.y) - pose_.camera.y,
                       static_cast<double>(field.z) - pose_.camera.z};
  double v[3];
  // The camera axes are the columns, so summing down a column projects the offset onto one axis;
  // this transpose is the inverse of the rotation. At heading 90 with the other angles 0, a point
  // 2 m from the camera along +y gives (2, 0, 0), straight ahead.
  for (int c = 0; c < 3; ++c) v[c] = rotation_[0][c] * d[0] + rotation_[1][c] * d[1] + rotation_[2][c] * d[2];
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

PolarVector3D SyntheticView::Polar(const Vector3D& field) const {
  const double d[3] = {static_cast<double>(field.x) - pose_.camera.x,
                       static_cast<double>(field.y) - pose_.camera.y,
                       static_cast<double>(field.z) - pose_.camera.z};
  double v[3];
  for (int c = 0; c < 3; ++c) v[c] = rotation_[0][c] * d[0] + rotation_[1][c] * d[1] + rotation_[2][c] * d[2];
  // The vertical angle is taken against this length. A camera vector (3, 4, 12) has horizontal
  // length 5 and gives distance 13, theta about 53.13 and phi about 67.38 degrees.
  const double horizontal = std::hypot(v[0], v[1]);
  return {static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])),
          static_cast<float>(std::atan2(v[1], v[0]) / DEG),
          static_cast<float>(std::atan2(v[2], horizontal) / DEG)};
}

Vector3D SyntheticView::TorsoToField(const Vector3D& torso) const {
  double v[3];
  // Sums along rows, the reverse of CameraVector's rotation, and adds no camera position, so the
  // result is an offset and not a field point.
  for (int r = 0; r < 3; ++r) v[r] = torso_[r][0] * torso.x + torso_[r][1] * torso.y + torso_[r][2] * torso.z;
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

Vector3D SyntheticView::LandmarkPosition(const std::string& name) const {
  // World frame, which is the left team's own frame: L/R is the goal line, 1 is +y.
  if (name.size() != 3 || (name[0] != 'F' && name[0] != 'G') || (name[1] != '1' && name[1] != '2') ||
      (name[2] != 'L' && name[2] != 'R')) {
    throw std::invalid_argument("no landmark: " + name);
  }
  const float x = name[2] == 'L' ? -9.0f : 9.0f;
  const float side = name[1] == '1' ? 1.0f : -1.0f;
  const Vector3D world = name[0] == 'F' ? Vector3D(x, 6 * side, 0) : Vector3D(x, 1.05f * side, 0.8f);
  // The right team's frame is the world turned by 180 degrees about the vertical, so x and y both
  // change sign: F1L is (-9, 6, 0) for the left team and (9, -6, 0) for the right.
  return leftSide_ ? world : Vector3D(-world.x, -world.y, world.z);
}

std::string SyntheticView::Pol(const Vector3D& field) const {
  const PolarVector3D p = Polar(field);
  std::ostringstream text;
  // Nine significant digits are enough to read a float back unchanged; the stream's default of six
  // is not.
  text.precision(9);
  text << "(pol " << p.distance << " " << p.theta << " " << p.phi << ")";
  return text.str();
}

std::string SyntheticView::Landmark(const std::string& serverName) const {
  return "(" + serverName + " " + Pol(LandmarkPosition(serverName)) + ")";
}

std::string SyntheticView::Ball(const Vector3D& field) const { return "(B " + Pol(field) + ")"; }

std::string SyntheticView::Player(const std::string& team, int id,
                                  const std::vector<std::pair<std::string, Vector3D>>& limbs) const {
  std::string text = "(P (team " + team + ") (id " + std::to_string(id) + ")";
  for (const auto& limb : limbs) text += " (" + limb.first + " " + Pol(limb.second) + ")";
  return text + ")";
}

std::string SyntheticView::Message(double time, const std::vector<std::string>& seeItems) const {
  std::ostringstream text;
  text.precision(9);
  text << "(time (now " << time << "))(HJ (n hj1) (ax " << pose_.neckYawDeg << "))(HJ (n hj2) (ax "
       << pose_.headPitchDeg << "))(See";
  // With no items the message still ends in an empty "(See)".
  for (const std::string& item : seeItems) text << " " << item;
  text << ")";
  return text.str();
}
