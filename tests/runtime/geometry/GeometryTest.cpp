/*
 * Checks the quadratic formula and the helpers for geometric series, including what they write to
 * stderr. The formula returns the number of real roots and stores them through pointers. The
 * series helpers give back a number even on bad input, so the tests pin that number together with
 * the exact message, or its absence.
 */
#include "runtime/geometry/Geometry.h"

#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

TEST(Geometry, AbcFormulaFindsTheRealRoots) {
  // Marks an output the formula must not write: s2 for a double root, both for no root.
  constexpr double untouched = 99;
  struct Case {
    const char* name;
    double a, b, c;
    int count;
    double s1, s2;
  };
  // s1 takes the root with the plus sign: (3 + 1) / 2 = 2 in the first case, and 8 / -4 = -2 with
  // a negative a. For c = 1.00001 the discriminant is 4 - 4.00004 = -0.00004, near enough to zero
  // to count as one root.
  const Case cases[] = {
      {"two roots", 1, -3, 2, 2, 2, 1},
      {"two roots, a negative", -2, 0, 8, 2, -2, 2},
      {"double root", 1, 2, 1, 1, -1, untouched},
      {"discriminant just below zero counts as a double root", 1, 2, 1.00001, 1, -1, untouched},
      {"no real root", 1, 0, 1, 0, untouched, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double s1 = untouched;
    double s2 = untouched;
    EXPECT_EQ(c.count, Geometry::abcFormula(c.a, c.b, c.c, &s1, &s2));
    EXPECT_DOUBLE_EQ(c.s1, s1);
    EXPECT_DOUBLE_EQ(c.s2, s2);
  }
}

TEST(Geometry, SeriesHelpersAndTheirErrorTexts) {
  struct Case {
    const char* name;
    std::function<double()> call;
    double expected;
    std::string error;
  };
  // A message does not mean a fixed return value: for the diverging first term, -2 equals 1 * (1 -
  // 3). A length beyond the infinite sum, 3 where the limit is 2, gives -1 silently.
  const Case cases[] = {
      {"sum of 1 + 2 + 4", [] { return Geometry::getSumGeomSeries(1, 2, 3); }, 7, ""},
      {"first of 1 + 2 + 4", [] { return Geometry::getFirstGeomSeries(7, 2, 3); }, 1, ""},
      {"sum of 1 + 1/2 + ...", [] { return Geometry::getSumInfGeomSeries(1, 0.5); }, 2, ""},
      {"sum of a diverging series", [] { return Geometry::getSumInfGeomSeries(1, 2); }, -1,
       "(Geometry:CalcLengthGeomSeries): series does not converge\n"},
      {"first of 2 = 1 + 1/2 + ...", [] { return Geometry::getFirstInfGeomSeries(2, 0.5); }, 1, ""},
      {"first of a diverging series", [] { return Geometry::getFirstInfGeomSeries(1, 3); }, -2,
       "(Geometry:getFirstInfGeomSeries):series does not converge\n"},
      {"length of 1 + 2 + 4", [] { return Geometry::getLengthGeomSeries(1, 2, 7); }, 3, ""},
      {"length of 8 + 4 + 2", [] { return Geometry::getLengthGeomSeries(8, 0.5, 14); }, 3, ""},
      {"length beyond the infinite sum", [] { return Geometry::getLengthGeomSeries(1, 0.5, 3); },
       -1, ""},
      {"length with a negative ratio", [] { return Geometry::getLengthGeomSeries(1, -2, 1); }, -1,
       "(Geometry:getLengthGeomSeries): negative ratio\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so one case's message cannot leak into the next.
    StderrCapture stderrText;
    EXPECT_NEAR(c.expected, c.call(), 1e-12);
    EXPECT_EQ(c.error, stderrText.Text());
  }
}

TEST(Geometry, RatioOfOneDividesByZeroWithoutAMessage) {
  StderrCapture stderrText;
  // The infinite sum becomes 1 / 0, the finite one 0 / 0, hence infinity here and NaN below.
  EXPECT_TRUE(std::isinf(Geometry::getSumInfGeomSeries(1, 1)));
  EXPECT_TRUE(std::isnan(Geometry::getSumGeomSeries(1, 1, 3)));
  EXPECT_EQ("", stderrText.Text());
}
