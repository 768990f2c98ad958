/*
 * Pins down how a rectangle in the x-y plane orders its corners, tests points and prints itself.
 * Here x grows to the left, so the left top corner holds the larger x and the smaller y.
 * Construction and setRectanglePoints sort the two opposite corners they get, while the
 * single-corner setters store a point untouched, z included.
 */
#include "runtime/geometry/Rect.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Compares exactly, without tolerance: corner coordinates are picked from the inputs rather than
// computed, so rounding has no part in them.
void ExpectPlanePoint(float x, float y, Vector3D actual) {
  EXPECT_EQ(x, actual.x);
  EXPECT_EQ(y, actual.y);
}

}  // namespace

TEST(Rect, OrdersItsCornersWhicheverTwoAreGiven) {
  struct Case {
    const char* name;
    Vector3D p1;
    Vector3D p2;
  };
  const Case cases[] = {
      {"right bottom and left top", {0, 0, 0}, {2, 3, 0}},
      {"left top and right bottom", {2, 3, 0}, {0, 0, 0}},
      {"the other two corners", {0, 3, 5}, {2, 0, -5}},
      {"the other two, swapped", {2, 0, 1}, {0, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect rect(c.p1, c.p2);
    ExpectPlanePoint(2, 0, rect.getPosLeftTop());
    ExpectPlanePoint(0, 3, rect.getPosRightBottom());
    // z is not part of the rectangle: it stays unknown whatever the points carry.
    EXPECT_TRUE(IsUnknown(rect.getPosLeftTop().z));
    EXPECT_TRUE(IsUnknown(rect.getPosRightBottom().z));
  }

  Rect reset(Vector3D(0, 0, 0), Vector3D(2, 3, 0));
  // The first point has both the larger x and the larger y, so each corner mixes the two points:
  // left top takes -1 and -4, right bottom -5 and 4.
  reset.setRectanglePoints(Vector3D(-1, 4, 7), Vector3D(-5, -4, 7));
  ExpectPlanePoint(-1, -4, reset.getPosLeftTop());
  ExpectPlanePoint(-5, 4, reset.getPosRightBottom());
  EXPECT_TRUE(IsUnknown(reset.getPosLeftTop().z));
}

TEST(Rect, InsideIsStrict) {
  const Rect rect(Vector3D(0, 0, 0), Vector3D(2, 3, 0));
  struct Case {
    const char* name;
    Vector3D p;
    bool inside;
  };
  // Inside means 0 < x < 2 and 0 < y < 3 for this rectangle, at any z.
  const Case cases[] = {
      {"middle", {1, 1, 0}, true},
      {"middle, any height", {1, 1, 40}, true},
      {"left top corner", {2, 0, 0}, false},
      {"right bottom corner", {0, 3, 0}, false},
      {"on the top edge", {1, 0, 0}, false},
      {"on the left edge", {2, 1, 0}, false},
      {"on the right edge", {0, 1, 0}, false},
      {"on the bottom edge", {1, 3, 0}, false},
      {"beyond the left edge", {3, 1, 0}, false},
      {"beyond the right edge", {-1, 1, 0}, false},
      {"beyond the bottom edge", {1, 4, 0}, false},
      {"beyond the top edge", {1, -1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.inside, rect.isInside(c.p));
  }
}

TEST(Rect, CornerSettersStoreThePointAsGiven) {
  Rect rect(Vector3D(0, 0, 0), Vector3D(2, 3, 0));
  EXPECT_TRUE(rect.setPosLeftTop(Vector3D(5, 1, 2)));
  EXPECT_TRUE(rect.setPosRightBottom(Vector3D(-1, 6, 3)));
  const Vector3D leftTop = rect.getPosLeftTop();
  const Vector3D rightBottom = rect.getPosRightBottom();
  EXPECT_EQ(2, leftTop.z);
  EXPECT_EQ(3, rightBottom.z);
  ExpectPlanePoint(5, 1, leftTop);
  ExpectPlanePoint(-1, 6, rightBottom);
  // Lies between the new corners but outside the rectangle first constructed, so isInside has to
  // follow the setters.
  EXPECT_TRUE(rect.isInside(Vector3D(4, 5, 0)));
}

TEST(Rect, PrintsBothCorners) {
  std::ostringstream out;
  out << Rect(Vector3D(0, 0, 0), Vector3D(2, 3.5f, 0));
  EXPECT_EQ("rect(xyz( 2, 0, inf ) xyz( 0, 3.5, inf ))", out.str());
}
