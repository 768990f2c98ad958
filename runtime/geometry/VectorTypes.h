#pragma once

#include <climits>
#include <limits>
#include <ostream>

/// Plane and space vectors, their polar forms, the markers for values not yet
/// measured, and the 32 objects the world model tracks. Plain values, copied freely.
/// Angles are in degrees; radians appear only inside the conversions.

// The markers are constexpr so that they hold their values during the construction
// of any static object, in any translation unit.
constexpr float UnknownFloat = std::numeric_limits<float>::infinity();
constexpr float UnknownAngle = std::numeric_limits<float>::infinity();
constexpr double UnknownDouble = std::numeric_limits<double>::infinity();
constexpr double UnknownRadian = std::numeric_limits<double>::infinity();
constexpr int UnknownInteger = INT_MIN;

// The one pair of angle conversions: the model keeps degrees, trigonometry takes radians.
constexpr double DEG_TO_RAD = 0.017453292519943295;  // pi / 180
constexpr double RAD_TO_DEG = 57.29577951308232;     // 180 / pi

struct PolarVector3D;

/// A plane point or vector, metres.
struct Vector2D {
  float x = 0;
  float y = 0;

  constexpr Vector2D() = default;
  constexpr Vector2D(float xValue, float yValue) : x(xValue), y(yValue) {}
};

/// A point or vector in metres, in the field frame or the camera frame as the user says.
struct Vector3D {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr Vector3D() = default;
  constexpr Vector3D(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
  /// Cartesian form of a polar vector: x = d cos(phi) cos(theta), y = d cos(phi) sin(theta),
  /// z = d sin(phi), in single precision.
  explicit Vector3D(const PolarVector3D& polar);

  float GetDistanceTo(const Vector3D& other) const;
};

/// {distance in metres, angle in degrees}.
struct PolarVector2D {
  float distance = 0;
  float angle = 0;

  constexpr PolarVector2D() = default;
  constexpr PolarVector2D(float distanceValue, float angleValue)
      : distance(distanceValue), angle(angleValue) {}
};

/// {distance in metres, theta horizontal and phi vertical angle in degrees}; theta is
/// positive to the left and phi upwards.
struct PolarVector3D {
  float distance = 0;
  float theta = 0;
  float phi = 0;

  constexpr PolarVector3D() = default;
  constexpr PolarVector3D(float distanceValue, float thetaValue, float phiValue)
      : distance(distanceValue), theta(thetaValue), phi(phiValue) {}
  /// Polar form of a cartesian vector.
  explicit PolarVector3D(const Vector3D& cartesian);

  /// Length of the horizontal (x, y) part of the cartesian form; never negative.
  float Length2D() const;
  /// True when all three parts are finite: an object never seen, or a position not yet
  /// fixed, is not.
  bool IsFinite() const;
};

constexpr Vector2D UnknownVector2D{UnknownAngle, UnknownAngle};
constexpr Vector3D UnknownVector3D{UnknownAngle, UnknownAngle, UnknownAngle};
constexpr PolarVector2D UnknownPolarVector2D{UnknownFloat, UnknownAngle};
constexpr PolarVector3D UnknownPolarVector3D{UnknownFloat, UnknownAngle, UnknownAngle};

/// A float is unknown when it equals the marker (+infinity).
constexpr bool IsUnknown(float value) { return value == UnknownAngle; }
/// A vector is unknown only when all its bytes equal UnknownVector3D's.
bool IsUnknown(const Vector3D& value);

constexpr Vector2D operator+(Vector2D a, Vector2D b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2D operator-(Vector2D a, Vector2D b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2D operator*(Vector2D a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2D operator/(Vector2D a, float s) { return {a.x / s, a.y / s}; }

constexpr Vector3D operator+(Vector3D a, Vector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3D operator-(Vector3D a, Vector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3D operator*(Vector3D a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3D operator*(float s, Vector3D a) { return a * s; }
constexpr Vector3D operator/(Vector3D a, float s) { return {a.x / s, a.y / s, a.z / s}; }

/// "xyz( x, y, z )", each number as a double in the stream's current format.
std::ostream& operator<<(std::ostream& out, const Vector3D& v);
/// "pol( distance, theta, phi )".
std::ostream& operator<<(std::ostream& out, const PolarVector3D& v);

/// The objects the world model tracks; the value indexes its tables. US objects lie
/// on the own goal line (x = -9), THEM on the opponent's; RIGHT has negative y.
enum VisionObject {
  FLAG_RIGHT_US = 0,
  FLAG_RIGHT_THEM,
  FLAG_LEFT_US,
  FLAG_LEFT_THEM,
  GOAL_RIGHT_US,
  GOAL_RIGHT_THEM,
  GOAL_LEFT_US,
  GOAL_LEFT_THEM,
  BALL,
  TEAMMATE_1,
  TEAMMATE_2,
  TEAMMATE_3,
  TEAMMATE_4,
  TEAMMATE_5,
  TEAMMATE_6,
  TEAMMATE_7,
  TEAMMATE_8,
  TEAMMATE_9,
  TEAMMATE_10,
  TEAMMATE_11,
  OPPONENT_1,
  OPPONENT_2,
  OPPONENT_3,
  OPPONENT_4,
  OPPONENT_5,
  OPPONENT_6,
  OPPONENT_7,
  OPPONENT_8,
  OPPONENT_9,
  OPPONENT_10,
  OPPONENT_11,
  INVALID_OBJECT
};

constexpr int VISION_OBJECT_COUNT = INVALID_OBJECT + 1;

/// Printable name of each VisionObject, indexed by its value.
extern const char* const VisionObjectToStr[VISION_OBJECT_COUNT];
