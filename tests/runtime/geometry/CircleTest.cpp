/*
 * Checks the circle: which radii it accepts, its measures, where two circles cross, the area they
 * share, and its printed form. Centres are 3D points, but the crossing points are worked out in
 * the ground plane and come back with z = 0, while the inside test also counts height. The case
 * tables hold values that can be worked out by hand.
 */
#include "runtime/geometry/Circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

constexpr double PI = 3.141592653589793;

void ExpectPointNear(Vector3D expected, Vector3D actual, double tolerance = 1e-5) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace

TEST(Circle, RadiusIsNeverNegative) {
  struct Case {
    const char* name;
    double given;
    double stored;
    bool accepted;
  };
  const Case cases[] = {
      {"positive", 2.5, 2.5, true},
      {"zero", 0, 0, false},
      {"negative", -2, 0, false},
      {"NaN", std::nan(""), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.stored, Circle(Vector3D(1, 2, 3), c.given).getRadius());

    // Starts with radius 7, so the cases show that a refused radius is replaced by 0 and does not
    // leave the old one in place. Zero itself is refused too, although the stored value is the
    // same.
    Circle byRadius(Vector3D(1, 2, 3), 7);
    EXPECT_EQ(c.accepted, byRadius.setRadius(c.given));
    EXPECT_EQ(c.stored, byRadius.getRadius());

    Circle byCircle;
    EXPECT_EQ(c.accepted, byCircle.setCircle(Vector3D(4, 5, 6), c.given));
    EXPECT_EQ(c.stored, byCircle.getRadius());
    // The new centre is taken over even when the radius is refused.
    ExpectPointNear(Vector3D(4, 5, 6), byCircle.getCenter(), 0);
  }
}

TEST(Circle, DefaultCircleIsAPointFarOffTheField) {
  const Circle circle;
  ExpectPointNear(Vector3D(-1000, -1000, 0), circle.getCenter(), 0);
  EXPECT_EQ(0, circle.getRadius());
  EXPECT_EQ(0, circle.getArea());
}

TEST(Circle, MeasuresAndInsideTestUseAllThreeComponents) {
  const Circle circle(Vector3D(1, 1, 0), 2);
  EXPECT_DOUBLE_EQ(4 * PI, circle.getCircumference());
  EXPECT_DOUBLE_EQ(4 * PI, circle.getArea());
  // The distance is sqrt(2), about 1.41, which is less than the radius 2. The rim itself, at
  // exactly 2, counts as outside.
  EXPECT_TRUE(circle.isInside(Vector3D(2, 2, 0)));
  EXPECT_FALSE(circle.isInside(Vector3D(3, 1, 0)));    // on the rim
  EXPECT_FALSE(circle.isInside(Vector3D(1, 1, 2.5f)));  // above the centre, out of reach
}

TEST(Circle, IntersectionPointsOfTwoCircles) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    Circle first;
    Circle second;
    int count;
    Vector3D p1;
    Vector3D p2;
  };
  // For centres 1 apart and radii 1, the chord lies at x = 0.5 with half-length sqrt(1 - 0.25) =
  // 0.866. p1 is the point on the left when looking from the first centre to the second. Without a
  // crossing the count is 0 but both points are still written: for "apart" they lie (1 - 4 + 25) /
  // (2 * 5) = 2.2 from the first centre. Concentric circles give NaN.
  const Case cases[] = {
      {"crossing", {{0, 0, 0}, 1}, {{1, 0, 0}, 1}, 2,
       {0.5f, 0.8660254f, 0}, {0.5f, -0.8660254f, 0}},
      {"crossing off the axes, centres above the plane", {{1, 1, 4}, 1}, {{1, 2, -3}, 1}, 2,
       {0.1339746f, 1.5f, 0}, {1.8660254f, 1.5f, 0}},
      {"touching from outside", {{0, 0, 0}, 1}, {{2, 0, 0}, 1}, 1, {1, 0, 0}, {1, 0, 0}},
      {"touching from inside", {{0, 0, 0}, 3}, {{1, 0, 0}, 2}, 1, {3, 0, 0}, {3, 0, 0}},
      {"apart", {{0, 0, 0}, 1}, {{5, 0, 0}, 2}, 0, {2.2f, 0, 0}, {2.2f, 0, 0}},
      {"one inside the other", {{0, 0, 0}, 3}, {{0.5f, 0, 0}, 1}, 0, {8.25f, 0, 0}, {8.25f, 0, 0}},
      {"concentric, same radius", {{1, 1, 0}, 1}, {{1, 1, 0}, 1}, 0, {nan, nan, 0}, {nan, nan, 0}},
      {"concentric, other radius", {{1, 1, 0}, 1}, {{1, 1, 0}, 2}, 0, {nan, nan, 0}, {nan, nan, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start values that no case expects, so a point left unwritten would be noticed.
    Vector3D p1(7, 7, 7);
    Vector3D p2(7, 7, 7);
    EXPECT_EQ(c.count, c.first.getIntersectionPoints(c.second, &p1, &p2));
    for (const auto& [expected, actual] : {std::pair{c.p1, p1}, std::pair{c.p2, p2}}) {
      // NaN is not equal to itself, so it needs its own check.
      if (std::isnan(expected.x)) {
        EXPECT_TRUE(std::isnan(actual.x) && std::isnan(actual.y));
        EXPECT_EQ(0, actual.z);
      } else {
        ExpectPointNear(expected, actual);
      }
    }
  }
}

TEST(Circle, IntersectionAreaIsTheLensOfTheTwoDiscsWhicheverCircleAsks) {
  struct Case {
    const char* name;
    Circle first;
    Circle second;
    double area;
  };
  // Two equal discs that touch, overlap or coincide have simple closed forms. With radii 1 and 2
  // and centres 1.5 apart, the chord is at (1 - 4 + 2.25) / 3 = -0.25, on the far side of the
  // small centre. In the last case radii 3 and 5 with distance 4 form a right triangle: half the
  // small disc, 9 * PI / 2, plus the large disc's segment, 25 * asin(0.6) - 12.
  const Case cases[] = {
      {"same centre", {{0, 0, 0}, 1}, {{0, 0, 0}, 1}, PI},
      {"far apart", {{0, 0, 0}, 1}, {{5, 0, 0}, 2}, 0},
      {"touching from outside", {{0, 0, 0}, 1}, {{2, 0, 0}, 1}, 0},
      {"small disc inside", {{0, 0, 0}, 3}, {{1, 0, 0}, 1}, PI},
      {"symmetric lens", {{0, 0, 0}, 1}, {{1, 0, 0}, 1}, 2 * PI / 3 - std::sqrt(3.0) / 2},
      // The small circle's centre lies beyond the chord: most of its disc is shared.
      {"centre beyond the chord", {{0, 0, 0}, 1}, {{1.5f, 0, 0}, 2}, 2.392549868},
      {"centre beyond the chord, off the axes", {{2, 1, 0}, 1}, {{2.9f, 2.2f, 0}, 2}, 2.392549868},
      // The chord passes through the small circle's centre: half of that disc is shared.
      // Rounding the points to float makes the half-chord come out a hair longer than the
      // radius here, which must not turn the area into NaN.
      {"chord through a centre", {{2.9f, 0.9f, 0}, 3}, {{-0.164177895f, -1.67115033f, 0}, 5},
       PI * 9 / 2 + 25 * std::asin(0.6) - 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.area, c.first.getIntersectionArea(c.second), 1e-4);
    // Asked the other way round, the larger circle is the first one in the unequal cases, so both
    // orders of radii are covered.
    EXPECT_NEAR(c.area, c.second.getIntersectionArea(c.first), 1e-4);
  }
}

TEST(Circle, PrintsCentreAndRadius) {
  std::ostringstream out;
  out << Circle(Vector3D(1, -2.5f, 0), 3);
  EXPECT_EQ("c:xyz( 1, -2.5, 0 ), r:3", out.str());
}
