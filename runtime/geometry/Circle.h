#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <ostream>

/// A circle in the plane of the field: a centre and a radius in metres. A plain value,
/// safe to use from any thread that owns its copy.
///
/// Only x and y of the centre take part in the plane computations; `isInside` and the
/// centre distance of `getIntersectionArea` use all three components. The radius is
/// never negative: a non-positive radius is stored as 0.
class Circle {
 public:
  Circle() = default;
  Circle(Vector3D p, double r);

  /// Returns false, and stores radius 0, when r is not positive.
  bool setCircle(Vector3D p, double r);
  bool setRadius(double r);
  double getRadius() const { return radius; }
  bool setCenter(Vector3D p);
  Vector3D getCenter() const { return center; }

  double getCircumference() const;
  double getArea() const;
  /// Strictly inside: a point on the rim is outside.
  bool isInside(Vector3D p) const;

  /// Number of crossing points with another circle in the plane: 0, 1 (touching) or 2.
  /// Both points are written in every case, with z = 0; when there is no crossing they
  /// hold whatever the construction gives (not finite for concentric circles). A null
  /// pointer is skipped.
  int getIntersectionPoints(Circle other, Vector3D* p1, Vector3D* p2) const;
  /// Area in square metres shared by the two discs.
  double getIntersectionArea(Circle other) const;

 private:
  Vector3D center{-1000, -1000, 0};
  double radius = 0;  // metres, >= 0
};

/// "c:" then the centre as a Vector3D, then ", r:" and the radius.
std::ostream& operator<<(std::ostream& out, const Circle& circle);
