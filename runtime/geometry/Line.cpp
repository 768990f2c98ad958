/*
 * Does plane geometry on lines kept as three coefficients, a form that covers vertical lines (a =
 * 0) as well as sloped ones. Closest point, distance and the in-between test all build on one
 * another: they intersect the line with its perpendicular through the point. Circle crossings are
 * reduced to a quadratic that Geometry solves.
 */
#include "runtime/geometry/Line.h"

#include "runtime/geometry/Geometry.h"
#include "runtime/geometry/VectorTypes.h"

#include <cmath>
#include <iostream>

namespace {

constexpr double VERTICAL_EPSILON = 0.0001;

}  // namespace

Line::Line(double aValue, double bValue, double cValue) : a(aValue), b(bValue), c(cValue) {}

double Line::getYGivenX(double x) const {
  if (a == 0) {
    std::cerr << "(Line::yGivenX) Cannot calculate Y coordinate: " << std::endl;
    return 0;
  }
  return -(b * x + c) / a;
}

double Line::getXGivenY(double y) const {
  if (b == 0) {
    std::cerr << "(Line::xGivenY) Cannot calculate X coordinate\n";
    return 0;
  }
  return -(a * y + c) / b;
}

// Swapping a and b with one sign changed turns the direction by 90 degrees; the constant is chosen
// so that p satisfies the equation.
Line Line::getTangentLine(Vector3D p) const { return Line(b, -a, a * p.x - b * p.y); }

Vector3D Line::getIntersection(Line other) const {
  const double slope = a / b;
  const double otherSlope = other.a / other.b;
  // Two vertical lines both have ratio 0 here and so count as parallel. The divisions below rely
  // on parallel lines having left already.
  if (!std::isnan(slope) && !std::isnan(otherSlope) && slope == otherSlope) return UnknownVector3D;
  double x = 0;
  double y = 0;
  // Eliminates y from the two equations. For y = 2x + 1 (1, -2, -1) and y = -x + 4 (1, 1, -4), x
  // is -3 / -3 = 1 and y is 3.
  if (a != 0) {
    if (other.a != 0)
      x = (a * other.c - c * other.a) / (other.a * b - other.b * a);
    else
      x = -other.c / other.b;
    y = getYGivenX(x);
  } else {
    // This line is vertical and fixes x, so y has to come from the other line.
    x = -c / b;
    y = other.getYGivenX(x);
  }
  return Vector3D(static_cast<float>(x), static_cast<float>(y), 0);
}

Vector3D Line::getPointOnLineClosestTo(Vector3D p) const {
  return getIntersection(getTangentLine(p));
}

double Line::getDistanceWithPoint(Vector3D p) const {
  return p.GetDistanceTo(getPointOnLineClosestTo(p));
}

bool Line::isInBetween(Vector3D p, Vector3D p1, Vector3D p2) const {
  const Vector3D foot = getPointOnLineClosestTo(p);
  const float length = p1.GetDistanceTo(p2);
  // With p1 (0, 0) and p2 (4, 0), a foot at (5, 0) is 5 from p1, more than the length 4, and is
  // refused.
  return p1.GetDistanceTo(foot) <= length && p2.GetDistanceTo(foot) <= length;
}

int Line::getCircleIntersectionPoints(Circle circle, Vector3D* p1, Vector3D* p2) const {
  const double cx = circle.getCenter().x;
  const double cy = circle.getCenter().y;
  const double r = circle.getRadius();
  double s1 = 0;
  double s2 = 0;
  int count = 0;
  Vector3D first;
  Vector3D second;
  if (std::abs(a) >= VERTICAL_EPSILON) {
    const double m = -b / a;  // y = m * x + k
    const double k = -c / a;
    // The line's y = m * x + k put into the circle's equation, leaving a quadratic in x.
    count = Geometry::abcFormula(m * m + 1, 2 * (m * k - cx - cy * m),
                                 cx * cx + k * k - 2 * k * cy + cy * cy - r * r, &s1, &s2);
    first = Vector3D(static_cast<float>(s1), static_cast<float>(m * s1 + k), 0);
    second = Vector3D(static_cast<float>(s2), static_cast<float>(m * s2 + k), 0);
  } else {
    const double x0 = -c / b;
    // Here x is fixed and the quadratic is in y. The line x = 3 and a circle of radius 5 around
    // the origin give y^2 - 16 = 0, so y is 4 and -4.
    count = Geometry::abcFormula(1, -2 * cy, cy * cy + (x0 - cx) * (x0 - cx) - r * r, &s1, &s2);
    first = Vector3D(static_cast<float>(x0), static_cast<float>(s1), 0);
    second = Vector3D(static_cast<float>(x0), static_cast<float>(s2), 0);
  }
  if (p1) *p1 = first;
  if (p2) *p2 = second;
  return count;
}

Line Line::makeLineFromTwoPoints(Vector3D p1, Vector3D p2) {
  const double dx = static_cast<double>(p2.x) - p1.x;
  if (std::abs(dx) < VERTICAL_EPSILON) return Line(0, 1, -static_cast<double>(p2.x));
  const double m = (static_cast<double>(p2.y) - p1.y) / dx;
  // Through (0, 1) and (1, 3) the slope is 2 and the line (1, -2, -1), that is y = 2x + 1.
  return Line(1, -m, m * p2.x - p2.y);
}

Line Line::makeLineFromPositionAndAngle(Vector3D p, float angleDegrees) {
  const float angle = static_cast<float>(angleDegrees * DEG_TO_RAD);
  // A second point one unit away along the angle; near 90 degrees its x barely differs, which
  // yields the vertical line.
  const Vector3D q(p.x + std::cos(angle), p.y + std::sin(angle), 0);
  return makeLineFromTwoPoints(p, q);
}

std::ostream& operator<<(std::ostream& out, const Line& line) {
  const double a = line.getACoefficient();
  const double b = line.getBCoefficient();
  const double c = line.getCCoefficient();
  // Adding 0 turns -0 (from c = 0) into 0, so the vertical line through the origin
  // prints as "x = 0".
  if (a == 0) return out << "x = " << -c / b + 0.0;
  out << "y = ";
  if (b != 0) out << -b / a << "x ";
  // The sign is the constant term's own, -c / a, so that a negative a prints the true
  // equation.
  const double constant = -c / a;
  if (constant > 0)
    out << "+ " << std::abs(constant);
  else if (constant < 0)
    out << "- " << std::abs(constant);
  return out;
}
