/*
 * Checks lines stored as a * y + b * x + c = 0, where a = 0 means a vertical line. They are built
 * from points, angles or coefficients, then asked for coordinates, crossings with lines and
 * circles, foot points and their printed form. Vertical lines have their own cases throughout
 * because they have no slope to divide by. Questions without an answer are checked for what comes
 * back instead: 0 with a message on stderr, or the unknown vector.
 */
#include "runtime/geometry/Line.h"

#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

void ExpectPointNear(Vector3D expected, Vector3D actual, double tolerance = 1e-5) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Compares the stored numbers, not just the line they describe: (2, -4, -2) is the same line as
// (1, -2, -1) but would fail here.
void ExpectCoefficients(double a, double b, double c, const Line& line) {
  EXPECT_NEAR(a, line.getACoefficient(), 1e-6);
  EXPECT_NEAR(b, line.getBCoefficient(), 1e-6);
  EXPECT_NEAR(c, line.getCCoefficient(), 1e-6);
}

// The factor order is y, x, constant: 0 * y + 1 * x - 1 = 0 is x = 1.
const Line kVerticalXIs1(0, 1, -1);
const Line kHorizontalYIs2(1, 0, -2);
const Line kDiagonalYIsX(1, -1, 0);

}  // namespace

TEST(Line, MakesLinesFromTwoPointsWithVerticalOnesApart) {
  struct Case {
    const char* name;
    Vector3D p1;
    Vector3D p2;
    double a, b, c;
  };
  // For (0, 1) and (2, 5) the slope is 4 / 2 = 2, so y - 2x - 1 = 0. An x difference of 0.00005
  // already counts as vertical. The z of 9 in the last case has no influence.
  const Case cases[] = {
      {"vertical", {1, 1, 0}, {1, 5, 0}, 0, 1, -1},
      {"nearly vertical takes the second point's x", {1, 1, 0}, {1.00005f, 5, 0}, 0, 1, -1.00005},
      {"slope 2 through (0, 1)", {0, 1, 0}, {2, 5, 0}, 1, -2, -1},
      {"horizontal", {-3, 2, 0}, {4, 2, 9}, 1, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCoefficients(c.a, c.b, c.c, Line::makeLineFromTwoPoints(c.p1, c.p2));
  }
}

TEST(Line, MakesLinesFromPositionAndAngle) {
  struct Case {
    const char* name;
    Vector3D p;
    float angleDegrees;
    double yAtX3;
  };
  // Two steps to the right of (1, 1), a 45 degree line has risen to 3 and a -45 degree line has
  // fallen to -1.
  const Case cases[] = {
      {"45 degrees through (1, 1)", {1, 1, 0}, 45, 3},
      {"-45 degrees through (1, 1)", {1, 1, 0}, -45, -1},
      {"180 degrees through (0, 2)", {0, 2, 0}, 180, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Line line = Line::makeLineFromPositionAndAngle(c.p, c.angleDegrees);
    EXPECT_NEAR(c.yAtX3, line.getYGivenX(3), 1e-5);
  }
  // cos(90 degrees) in single precision is not quite 0; the line is still vertical.
  const Line up = Line::makeLineFromPositionAndAngle(Vector3D(2, 0, 0), 90);
  // Must be exactly 0, since a tiny rest here would make the line a very steep one instead of a
  // vertical one.
  EXPECT_EQ(0, up.getACoefficient());
  EXPECT_NEAR(2, up.getXGivenY(7), 1e-6);
}

TEST(Line, CoordinateGivenTheOtherOrAnErrorTextAndZero) {
  struct Case {
    const char* name;
    Line line;
    bool givenX;  // otherwise given y
    double given;
    double expected;
    std::string error;
  };
  // On y = 2x + 1, x = 3 gives 7 and back again. A vertical line has no single y and a horizontal
  // one no single x; both then answer 0, which only the message tells apart from a real result.
  const Case cases[] = {
      {"y on a slanted line", {1, -2, -1}, true, 3, 7, ""},
      {"x on a slanted line", {1, -2, -1}, false, 7, 3, ""},
      {"y on a horizontal line", kHorizontalYIs2, true, 5, 2, ""},
      {"x on a vertical line", kVerticalXIs1, false, 5, 1, ""},
      {"y on a vertical line", kVerticalXIs1, true, 1, 0,
       "(Line::yGivenX) Cannot calculate Y coordinate: \n"},
      {"x on a horizontal line", kHorizontalYIs2, false, 2, 0,
       "(Line::xGivenY) Cannot calculate X coordinate\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture stderrText;
    const double result = c.givenX ? c.line.getYGivenX(c.given) : c.line.getXGivenY(c.given);
    EXPECT_EQ(c.expected, result);
    EXPECT_EQ(c.error, stderrText.Text());
  }
}

TEST(Line, IntersectionOfTwoLinesOrUnknownWhenParallel) {
  struct Case {
    const char* name;
    Line first;
    Line second;
    Vector3D point;
  };
  // y = x meets y = -x + 4 at (2, 2). The scaled pair has the slopes 1 and 1 although the
  // coefficients differ, so parallel lines have to be recognised by slope.
  const Case cases[] = {
      {"slanted lines", {1, -1, 0}, {1, 1, -4}, {2, 2, 0}},
      {"slanted, then vertical", {1, -2, -1}, kVerticalXIs1, {1, 3, 0}},
      {"vertical, then slanted", kVerticalXIs1, {1, -2, -1}, {1, 3, 0}},
      {"horizontal and vertical", kHorizontalYIs2, kVerticalXIs1, {1, 2, 0}},
      {"vertical and horizontal", kVerticalXIs1, kHorizontalYIs2, {1, 2, 0}},
      {"parallel slanted", {1, -1, 0}, {1, -1, 3}, UnknownVector3D},
      {"parallel, scaled coefficients", {1, -1, 0}, {-2, 2, 3}, UnknownVector3D},
      {"parallel vertical", kVerticalXIs1, {0, 1, 5}, UnknownVector3D},
      {"parallel horizontal", kHorizontalYIs2, {1, 0, 5}, UnknownVector3D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture stderrText;
    const Vector3D point = c.first.getIntersection(c.second);
    // The unknown vector is recognised with IsUnknown, not by comparing its components with a
    // tolerance.
    if (IsUnknown(c.point))
      EXPECT_TRUE(IsUnknown(point));
    else
      ExpectPointNear(c.point, point);
    // Asking a vertical line for y would print an error, so an empty stderr shows that the
    // intersection takes another way for it, in either order.
    EXPECT_EQ("", stderrText.Text());
  }
}

TEST(Line, FootPointDistanceAndInBetween) {
  struct Case {
    const char* name;
    Line line;
    Vector3D p;
    Vector3D foot;
    double distance;
  };
  // The foot point stays in the plane while the distance counts height: from (2, 0, 3) to (1, 1,
  // 0) it is sqrt(1 + 1 + 9).
  const Case cases[] = {
      {"diagonal", kDiagonalYIsX, {2, 0, 0}, {1, 1, 0}, std::sqrt(2.0)},
      {"diagonal, point above the plane", kDiagonalYIsX, {2, 0, 3}, {1, 1, 0}, std::sqrt(11.0)},
      {"vertical", kVerticalXIs1, {3, 4, 0}, {1, 4, 0}, 2},
      {"horizontal", kHorizontalYIs2, {3, 5, 0}, {3, 2, 0}, 3},
      {"point on the line", {1, -2, -1}, {1, 3, 0}, {1, 3, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPointNear(c.foot, c.line.getPointOnLineClosestTo(c.p));
    EXPECT_NEAR(c.distance, c.line.getDistanceWithPoint(c.p), 1e-5);
  }

  // Segment from (0, 0) to (4, 4) on y = x.
  const Vector3D from(0, 0, 0);
  const Vector3D to(4, 4, 0);
  // The test is made on the foot point, not on the point itself: (4, 0) has the foot (2, 2) and
  // lies between the ends although it is off the line. The ends belong to the segment.
  EXPECT_TRUE(kDiagonalYIsX.isInBetween(Vector3D(4, 0, 0), from, to));   // foot (2, 2)
  EXPECT_TRUE(kDiagonalYIsX.isInBetween(Vector3D(8, 0, 0), from, to));   // foot at the end
  EXPECT_FALSE(kDiagonalYIsX.isInBetween(Vector3D(9, 0, 0), from, to));  // beyond (4, 4)
  EXPECT_FALSE(kDiagonalYIsX.isInBetween(Vector3D(-1, 0, 0), from, to)); // before (0, 0)
  EXPECT_TRUE(kDiagonalYIsX.isInBetween(Vector3D(4, 0, 0), to, from));   // either order
}

TEST(Line, CrossingPointsWithACircle) {
  struct Case {
    const char* name;
    Line line;
    Circle circle;
    int count;
    Vector3D p1;
    Vector3D p2;
  };
  const Circle unit(Vector3D(0, 0, 0), 1);
  // The point with the larger x comes first, on a vertical line the one with the larger y. For y =
  // x + 1 and the circle round (1, 2), 2 * (x - 1)^2 = 2 gives x = 2 and then x = 0. On a miss the
  // count is 0 and both points are still set, so callers must go by the count.
  const Case cases[] = {
      {"through the centre", {1, 0, 0}, unit, 2, {1, 0, 0}, {-1, 0, 0}},
      {"slanted through an off-centre circle", {1, -1, -1}, {{1, 2, 0}, std::sqrt(2.0)}, 2,
       {2, 3, 0}, {0, 1, 0}},
      {"tangent", {1, 0, -1}, unit, 1, {0, 1, 0}, {0, 1, 0}},
      // The missing roots count as 0.
      {"missing", {1, -1, -2}, unit, 0, {0, 2, 0}, {0, 2, 0}},
      {"vertical through the circle", {0, 1, -0.6}, unit, 2, {0.6f, 0.8f, 0}, {0.6f, -0.8f, 0}},
      {"vertical tangent", {0, 1, -1}, unit, 1, {1, 0, 0}, {1, 0, 0}},
      {"vertical missing", {0, 1, -3}, unit, 0, {3, 0, 0}, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3D p1(7, 7, 7);
    Vector3D p2(7, 7, 7);
    EXPECT_EQ(c.count, c.line.getCircleIntersectionPoints(c.circle, &p1, &p2));
    ExpectPointNear(c.p1, p1);
    ExpectPointNear(c.p2, p2);
  }
}

TEST(Line, PrintsItsEquation) {
  struct Case {
    const char* name;
    Line line;
    const char* text;
  };
  // The output is solved for y, so the sign and size of a vanish: -2y + x - 3 = 0 prints as 0.5x -
  // 1.5. A zero constant is left out but the blank before it stays, and a horizontal line keeps
  // the sign in front of its constant.
  const Case cases[] = {
      {"slanted", {1, -2, -1}, "y = 2x + 1"},
      {"slanted, negative constant", {1, -2, 1}, "y = 2x - 1"},
      {"negative a", {-1, 2, 1}, "y = 2x + 1"},
      {"negative a, negative constant", {-2, 1, -3}, "y = 0.5x - 1.5"},
      {"through the origin", kDiagonalYIsX, "y = 1x "},
      {"horizontal", kHorizontalYIs2, "y = + 2"},
      {"vertical", kVerticalXIs1, "x = 1"},
      {"vertical through the origin", {0, 1, 0}, "x = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    out << c.line;
    EXPECT_EQ(c.text, out.str());
  }
}
