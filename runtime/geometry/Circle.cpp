#include "runtime/geometry/Circle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

// Area of the part of a disc of radius r that a chord of half-length h cuts off on the
// other circle's side. `signedDistance` is the centre's distance from the chord, negative
// when the centre lies on that side too: the part is then more than half the disc, and
// its half-angle is the supplement of asin(h / r), not asin(h / r) itself.
// h comes from points rounded to float and may exceed r by a rounding step; the clamp
// keeps asin finite.
double SegmentArea(double r, double h, double signedDistance) {
  const double halfAngleNear = static_cast<float>(std::asin(std::min(1.0, h / r)));
  const double halfAngle = signedDistance < 0 ? PI - halfAngleNear : halfAngleNear;
  return r * r * halfAngle - h * signedDistance;
}

double PlaneDistance(Vector3D p, Vector3D q) {
  const double dx = static_cast<double>(q.x) - p.x;
  const double dy = static_cast<double>(q.y) - p.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Positive when `point` lies from `from` towards `towards` in the plane, negative when
// it lies the other way.
double DirectionSign(Vector3D from, Vector3D towards, Vector3D point) {
  const double ax = static_cast<double>(towards.x) - from.x;
  const double ay = static_cast<double>(towards.y) - from.y;
  const double bx = static_cast<double>(point.x) - from.x;
  const double by = static_cast<double>(point.y) - from.y;
  return ax * bx + ay * by < 0 ? -1.0 : 1.0;
}

}  // namespace

Circle::Circle(Vector3D p, double r) { setCircle(p, r); }

bool Circle::setCircle(Vector3D p, double r) {
  setCenter(p);
  return setRadius(r);
}

bool Circle::setRadius(double r) {
  if (r > 0) {
    radius = r;
    return true;
  }
  radius = 0;
  return false;
}

bool Circle::setCenter(Vector3D p) {
  center = p;
  return true;
}

double Circle::getCircumference() const { return 2 * PI * radius; }

double Circle::getArea() const { return PI * radius * radius; }

bool Circle::isInside(Vector3D p) const { return p.GetDistanceTo(center) < radius; }

int Circle::getIntersectionPoints(Circle other, Vector3D* p1, Vector3D* p2) const {
  const double r1 = radius;
  const double r2 = other.radius;
  const double d = PlaneDistance(center, other.center);
  // Concentric circles make d zero and everything below NaN; the count then says 0.
  const double ux = (static_cast<double>(other.center.x) - center.x) / d;
  const double uy = (static_cast<double>(other.center.y) - center.y) / d;
  const double s = (d * d + r1 * r1 - r2 * r2) / (2 * d);
  const double h2 = r1 * r1 - s * s;
  const double h = h2 > 0 ? std::sqrt(h2) : 0;
  const double mx = center.x + s * ux;
  const double my = center.y + s * uy;
  if (p1) *p1 = Vector3D(static_cast<float>(mx - h * uy), static_cast<float>(my + h * ux), 0);
  if (p2) *p2 = Vector3D(static_cast<float>(mx + h * uy), static_cast<float>(my - h * ux), 0);
  if (h2 < 0 || std::isnan(h2)) return 0;
  if (h2 == 0) return 1;
  return 2;
}

double Circle::getIntersectionArea(Circle other) const {
  const double r1 = radius;
  const double r2 = other.radius;
  const double d = center.GetDistanceTo(other.center);
  if (d > r1 + r2) return 0;
  if (d <= std::abs(r2 - r1)) {
    const double smaller = std::min(r1, r2);
    return PI * smaller * smaller;
  }
  Vector3D p1;
  Vector3D p2;
  if (getIntersectionPoints(other, &p1, &p2) != 2) return 0;
  const Vector3D middle = (p1 + p2) / 2;
  const double h = p1.GetDistanceTo(middle);
  const double d1 = center.GetDistanceTo(middle) * DirectionSign(center, other.center, middle);
  const double d2 =
      other.center.GetDistanceTo(middle) * DirectionSign(other.center, center, middle);
  return SegmentArea(r1, h, d1) + SegmentArea(r2, h, d2);
}

std::ostream& operator<<(std::ostream& out, const Circle& circle) {
  return out << "c:" << circle.getCenter() << ", r:" << circle.getRadius();
}
