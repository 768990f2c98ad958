/*
 * Converts between cartesian and polar vectors, measures distances, and prints or names the values
 * the world model handles. Both conversions take degrees at the interface and use radians only
 * around the trigonometric calls, and the polar length helper reuses the polar-to-cartesian one.
 * Unknown values are infinities that pass through the arithmetic unchecked, so callers test for
 * them first.
 */
#include "runtime/geometry/VectorTypes.h"

#include <cmath>
#include <cstring>

// Entries must stay in enum order. A name left out still compiles, but shifts the later ones and
// leaves a null pointer in the last slot.
const char* const VisionObjectToStr[VISION_OBJECT_COUNT] = {
    "FLAG_RIGHT_US", "FLAG_RIGHT_THEM", "FLAG_LEFT_US", "FLAG_LEFT_THEM",
    "GOAL_RIGHT_US", "GOAL_RIGHT_THEM", "GOAL_LEFT_US", "GOAL_LEFT_THEM",
    "BALL",
    "TEAMMATE_1", "TEAMMATE_2", "TEAMMATE_3", "TEAMMATE_4", "TEAMMATE_5", "TEAMMATE_6",
    "TEAMMATE_7", "TEAMMATE_8", "TEAMMATE_9", "TEAMMATE_10", "TEAMMATE_11",
    "OPPONENT_1", "OPPONENT_2", "OPPONENT_3", "OPPONENT_4", "OPPONENT_5", "OPPONENT_6",
    "OPPONENT_7", "OPPONENT_8", "OPPONENT_9", "OPPONENT_10", "OPPONENT_11",
    "INVALID_OBJECT"};

Vector3D::Vector3D(const PolarVector3D& polar) {
  // Angles are narrowed to float before the trigonometry, so right angles come out inexact: {2,
  // 90, 0} gives y = 2 but a tiny nonzero x.
  const float theta = static_cast<float>(polar.theta * DEG_TO_RAD);
  const float phi = static_cast<float>(polar.phi * DEG_TO_RAD);
  const float cosPhi = std::cos(phi);
  x = polar.distance * cosPhi * std::cos(theta);
  y = polar.distance * cosPhi * std::sin(theta);
  z = polar.distance * std::sin(phi);
}

float Vector3D::GetDistanceTo(const Vector3D& other) const {
  // Widened before subtracting, so that large floats do not overflow when squared. One unknown
  // point gives infinity; two give NaN, because infinity minus infinity has no value.
  const long double dx = static_cast<long double>(other.x) - x;
  const long double dy = static_cast<long double>(other.y) - y;
  const long double dz = static_cast<long double>(other.z) - z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

PolarVector3D::PolarVector3D(const Vector3D& v) {
  distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // atan2 keeps the quadrant, so (-1, 0, 0) gives 180, and it accepts the zero vector.
  // UnknownVector3D becomes {infinity, 45, 45}, which differs from UnknownPolarVector3D but still
  // fails IsFinite.
  theta = static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) *
                             RAD_TO_DEG);
  const double horizontal = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
  phi = static_cast<float>(std::atan2(static_cast<double>(v.z), horizontal) * RAD_TO_DEG);
}

float PolarVector3D::Length2D() const {
  const Vector3D cartesian(*this);
  return std::sqrt(cartesian.x * cartesian.x + cartesian.y * cartesian.y);
}

bool PolarVector3D::IsFinite() const {
  return std::isfinite(distance) && std::isfinite(theta) && std::isfinite(phi);
}

bool IsUnknown(const Vector3D& value) {
  return std::memcmp(&value, &UnknownVector3D, sizeof(Vector3D)) == 0;
}

std::ostream& operator<<(std::ostream& out, const Vector3D& v) {
  return out << "xyz( " << static_cast<double>(v.x) << ", " << static_cast<double>(v.y) << ", "
             << static_cast<double>(v.z) << " )";
}

std::ostream& operator<<(std::ostream& out, const PolarVector3D& v) {
  return out << "pol( " << static_cast<double>(v.distance) << ", " << static_cast<double>(v.theta)
             << ", " << static_cast<double>(v.phi) << " )";
}
