#pragma once

#include "runtime/geometry/Circle.h"
#include "runtime/geometry/VectorTypes.h"

#include <ostream>

/// A straight line in the plane of the field, the points with a * y + b * x + c = 0.
/// A plain value, safe to use from any thread that owns its copy.
///
/// Points are read by x and y only; the points it returns have z = 0. Where a value
/// cannot be computed (y on a vertical line, x on a horizontal one) a message goes to
/// standard error and 0 is returned; parallel lines meet at UnknownVector3D.
class Line {
 public:
  Line(double a, double b, double c);

  double getACoefficient() const { return a; }
  double getBCoefficient() const { return b; }
  double getCCoefficient() const { return c; }

  double getYGivenX(double x) const;
  double getXGivenY(double y) const;

  /// The perpendicular through p.
  Line getTangentLine(Vector3D p) const;
  Vector3D getIntersection(Line other) const;
  /// The foot of the perpendicular from p.
  Vector3D getPointOnLineClosestTo(Vector3D p) const;
  /// Distance from p to its foot point, z of p included.
  double getDistanceWithPoint(Vector3D p) const;
  /// Whether the foot point of p lies no farther from either of p1 and p2 than they lie
  /// from each other, that is between them when they are on the line.
  bool isInBetween(Vector3D p, Vector3D p1, Vector3D p2) const;
  /// Number of crossing points with the circle (0, 1 or 2). Both points are written in
  /// every case; a point without a root takes 0 for its free coordinate. A null pointer
  /// is skipped.
  int getCircleIntersectionPoints(Circle circle, Vector3D* p1, Vector3D* p2) const;

  /// Points whose x differ by less than 0.0001 give the vertical line through p2.
  static Line makeLineFromTwoPoints(Vector3D p1, Vector3D p2);
  static Line makeLineFromPositionAndAngle(Vector3D p, float angleDegrees);

 private:
  double a;
  double b;
  double c;
};

/// "x = " and the crossing for a vertical line, otherwise "y = " with slope and
/// constant term, e.g. "y = 2x + 1".
std::ostream& operator<<(std::ostream& out, const Line& line);
