/*
 * Checks the markers for unknown values, the conversions between polar and cartesian vectors,
 * vector arithmetic, printing and the table of vision object names. The markers are covered twice:
 * static_assert proves at build time that they are constants, and the tests then look at the bits
 * of the float marker and at what IsUnknown answers. Computed floats are compared with a
 * tolerance.
 */
#include "runtime/geometry/VectorTypes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

// Static objects of other files copy the markers while they are constructed, in an
// order nobody controls. Only constants that need no construction of their own are
// safe then: these checks stop the build when a marker stops being one.
static_assert(UnknownFloat == std::numeric_limits<float>::infinity(), "UnknownFloat is a constant +infinity");
static_assert(UnknownAngle == UnknownFloat, "UnknownAngle is a constant +infinity");
static_assert(UnknownDouble == std::numeric_limits<double>::infinity(), "UnknownDouble is a constant");
static_assert(UnknownRadian == UnknownDouble, "UnknownRadian is a constant +infinity");
static_assert(UnknownInteger == INT_MIN, "UnknownInteger is a constant INT_MIN");
static_assert(UnknownVector3D.x == UnknownFloat && UnknownVector3D.y == UnknownFloat &&
                  UnknownVector3D.z == UnknownFloat,
              "UnknownVector3D is a constant");
static_assert(UnknownVector2D.x == UnknownFloat && UnknownVector2D.y == UnknownFloat, "UnknownVector2D is a constant");
// Looks at the distance alone, so the marker's angles are not pinned here.
static_assert(UnknownPolarVector3D.distance == UnknownFloat, "UnknownPolarVector3D is a constant");

TEST(VectorTypes, UnknownFloatIsPositiveInfinityBitForBit) {
  std::uint32_t bits = 0;
  // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
  // cast would.
  std::memcpy(&bits, &UnknownFloat, sizeof bits);
  EXPECT_EQ(0x7f800000u, bits);
}

TEST(VectorTypes, UnknownVectorNeedsEveryComponentUnknown) {
  EXPECT_TRUE(IsUnknown(UnknownVector3D));
  EXPECT_FALSE(IsUnknown(Vector3D(UnknownFloat, 1, 2)));
  EXPECT_FALSE(IsUnknown(Vector3D(0, 0, 0)));
  EXPECT_TRUE(IsUnknown(UnknownAngle));
  // Huge but finite, so it counts as known: the marker is infinity itself, not a threshold.
  EXPECT_FALSE(IsUnknown(1e30f));
}

TEST(VectorTypes, PolarAndCartesianFormsConvertBothWays) {
  struct Case {
    const char* name;
    PolarVector3D polar;
    Vector3D cartesian;
  };
  // Angles are in degrees: theta turns from x towards y, phi rises from the plane. In the last row
  // the horizontal length is sqrt(3) * cos(-35.26) = sqrt(2), which turned by -135 gives x = y =
  // -1, and z is sqrt(3) * sin(-35.26) = -1.
  const Case cases[] = {
      {"straight ahead", {2, 0, 0}, {2, 0, 0}},
      {"left", {1, 90, 0}, {0, 1, 0}},
      {"up", {3, 0, 90}, {0, 0, 3}},
      {"behind right and below", {std::sqrt(3.f), -135, -35.26439f}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3D v(c.polar);
    EXPECT_NEAR(c.cartesian.x, v.x, 1e-5);
    EXPECT_NEAR(c.cartesian.y, v.y, 1e-5);
    EXPECT_NEAR(c.cartesian.z, v.z, 1e-5);
    const PolarVector3D p(c.cartesian);
    EXPECT_NEAR(c.polar.distance, p.distance, 1e-5);
    // Straight up has no direction in the plane, yet theta must still come back as 0.
    EXPECT_NEAR(c.polar.theta, p.theta, 1e-3);
    EXPECT_NEAR(c.polar.phi, p.phi, 1e-3);
  }
}

TEST(VectorTypes, CartesianFormOfUnknownPolarHasNoFiniteComponent) {
  const Vector3D v(UnknownPolarVector3D);
  // isfinite rejects NaN as well as infinity, so the components need not equal the marker.
  EXPECT_FALSE(std::isfinite(v.x));
  EXPECT_FALSE(std::isfinite(v.y));
  EXPECT_FALSE(std::isfinite(v.z));
}

TEST(VectorTypes, Length2DIsTheHorizontalLengthAndNeverNegative) {
  // 2 * cos(60) = 1, and the cosine is the same for -60, so looking down does not turn the length
  // negative.
  EXPECT_NEAR(1.0f, PolarVector3D(2, 30, 60).Length2D(), 1e-6);
  EXPECT_NEAR(1.0f, PolarVector3D(2, 0, -60).Length2D(), 1e-6);
  EXPECT_NEAR(5.0f, Vector3D(3, 4, 12).GetDistanceTo(Vector3D(0, 0, 12)), 1e-6);
}

TEST(VectorTypes, ArithmeticIsComponentWise) {
  const Vector3D a(1, 2, 3);
  const Vector3D b(0.5f, -1, 2);
  const Vector3D sum = a + b;
  // The difference (0.5, 3, 1) times 2 and divided by 4 is (0.25, 1.5, 0.5).
  const Vector3D scaled = (a - b) * 2.f / 4.f;
  EXPECT_FLOAT_EQ(1.5f, sum.x);
  EXPECT_FLOAT_EQ(5.f, sum.z);
  EXPECT_FLOAT_EQ(0.25f, scaled.x);
  EXPECT_FLOAT_EQ(1.5f, scaled.y);
  EXPECT_FLOAT_EQ(0.5f, scaled.z);
}

TEST(VectorTypes, PrintForms) {
  std::ostringstream out;
  out << Vector3D(1.5f, -2, 0.25f) << " " << PolarVector3D(3, 45, -10);
  EXPECT_EQ("xyz( 1.5, -2, 0.25 ) pol( 3, 45, -10 )", out.str());
}

TEST(VectorTypes, VisionObjectNamesMatchTheirValues) {
  EXPECT_STREQ("FLAG_RIGHT_US", VisionObjectToStr[FLAG_RIGHT_US]);
  EXPECT_STREQ("GOAL_LEFT_THEM", VisionObjectToStr[GOAL_LEFT_THEM]);
  // Plain numbers tie the names to fixed positions: teammates 1 and 11 sit at 9 and 19, opponents
  // start at 20, and 31 is the last index of the 32 values.
  EXPECT_STREQ("BALL", VisionObjectToStr[8]);
  EXPECT_STREQ("TEAMMATE_1", VisionObjectToStr[9]);
  EXPECT_STREQ("TEAMMATE_11", VisionObjectToStr[19]);
  EXPECT_STREQ("OPPONENT_1", VisionObjectToStr[20]);
  EXPECT_STREQ("INVALID_OBJECT", VisionObjectToStr[31]);
  EXPECT_EQ(32, VISION_OBJECT_COUNT);
}
