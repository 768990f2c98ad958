/*
 * Tests the record kept for one joint, which holds an angle, a measured rate and a sent rate for
 * each of two axes. SetJointAxis stores an angle and derives the rate from the difference to the
 * angle stored before, wrapped to at most half a turn and divided by the time step, so the order
 * of calls matters. Infinity stands for an unknown value throughout. The wrap is checked against
 * fixed cases, against huge angles and against a plain loop on many repeatable random pairs. The
 * remaining tests cover printing and reading a joint's items from parsed text.
 */
#include "runtime/body/Body.h"

#include "runtime/link/ParseTree.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The rate that whole-turn subtraction gives, written the slow way on purpose.
float LoopRate(float previous, float angle, float dt) {
  // The difference is taken in double so that float rounding does not shift a value across the
  // boundary at 180.
  double d = static_cast<double>(angle) - previous;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return static_cast<float>(d * DEG_TO_RAD / dt);
}

}  // namespace

TEST(BodyJointInfo, SetJointAxisDerivesTheRateFromTheWrappedDifference) {
  struct Case {
    const char* name;
    float first;  // angle stored before, degrees
    float dt;     // seconds
    float second;
    float rate;   // expected afterwards, radians per second; INF = still unknown
  };
  const float unknown = INF;
  // Each row stores one angle and then a second. "wraps across -180" goes from -170 to 170: the
  // difference of 340 becomes -20 degrees, over 1 s. The rows at 180 and 540 fix that an exact
  // half turn keeps its sign. A time step or angle that allows no rate must leave it unknown.
  const Case cases[] = {
      {"ordinary rate", 10, 0.02f, 20, 8.726646f},
      {"negative rate", 20, 0.02f, 10, -8.726646f},
      {"wraps across +180", 179, 1, -179, static_cast<float>(2 * DEG_TO_RAD)},
      {"wraps across -180", -170, 1, 170, static_cast<float>(-20 * DEG_TO_RAD)},
      {"exact +180 stays", 0, 1, 180, static_cast<float>(180 * DEG_TO_RAD)},
      {"exact -180 stays", 0, 1, -180, static_cast<float>(-180 * DEG_TO_RAD)},
      {"540 wraps to 180", 0, 1, 540, static_cast<float>(180 * DEG_TO_RAD)},
      {"-540 wraps to -180", 0, 1, -540, static_cast<float>(-180 * DEG_TO_RAD)},
      {"whole turn is zero", 0, 1, 720, 0},
      {"zero time step gives no rate", 10, 0, 20, unknown},
      {"negative time step gives no rate", 10, -0.02f, 20, unknown},
      {"NaN time step gives no rate", 10, NaN, 20, unknown},
      {"infinite new angle gives no rate", 10, 0.02f, INF, unknown},
      {"minus infinite new angle gives no rate", 10, 0.02f, -INF, unknown},
      {"NaN new angle gives no rate", 10, 0.02f, NaN, unknown},
      {"minus infinite old angle gives no rate", -INF, 0.02f, 10, unknown},
      {"NaN old angle gives no rate", NaN, 0.02f, 10, unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body::JointInfo info;
    // The first call has a valid time step in each case, so a rate missing after it can only come
    // from having no earlier angle.
    info.SetJointAxis(Body::FIRST_AXIS, c.first, 0.02f);
    EXPECT_TRUE(IsUnknown(info.Rate(Body::FIRST_AXIS))) << "the first angle sets no rate";
    info.SetJointAxis(Body::FIRST_AXIS, c.second, c.dt);
    if (IsUnknown(c.rate)) {
      EXPECT_TRUE(IsUnknown(info.Rate(Body::FIRST_AXIS))) << info.Rate(Body::FIRST_AXIS);
    } else {
      EXPECT_FLOAT_EQ(c.rate, info.Rate(Body::FIRST_AXIS));
    }
    // The angle is stored whatever it is.
    if (std::isnan(c.second)) {
      // NaN is not equal to itself, so EXPECT_EQ could not confirm that it was stored.
      EXPECT_TRUE(std::isnan(info.Axis(Body::FIRST_AXIS)));
    } else {
      EXPECT_EQ(c.second, info.Axis(Body::FIRST_AXIS));
    }
    // The other axis is untouched.
    EXPECT_TRUE(IsUnknown(info.Axis(Body::SECOND_AXIS)));
    EXPECT_TRUE(IsUnknown(info.Rate(Body::SECOND_AXIS)));
  }
}

TEST(BodyJointInfo, ANonPositiveTimeStepKeepsThePreviousRate) {
  Body::JointInfo info;
  info.SetJointAxis(Body::SECOND_AXIS, 10, 0.02f);
  info.SetJointAxis(Body::SECOND_AXIS, 20, 0.02f);
  // This is 10 degrees in 0.02 s, about 8.73 radians per second. The calls that follow give no
  // usable difference and must not alter it.
  const float rate = info.Rate(Body::SECOND_AXIS);
  info.SetJointAxis(Body::SECOND_AXIS, 50, 0);
  EXPECT_EQ(rate, info.Rate(Body::SECOND_AXIS));
  EXPECT_EQ(50, info.Axis(Body::SECOND_AXIS));
  // An unknown angle in between leaves the rate alone, and the angle after it has
  // nothing finite to differ from.
  info.SetJointAxis(Body::SECOND_AXIS, INF, 0.02f);
  info.SetJointAxis(Body::SECOND_AXIS, 60, 0.02f);
  EXPECT_EQ(rate, info.Rate(Body::SECOND_AXIS));
}

TEST(BodyJointInfo, HugeAnglesReturnAtOnceWithAWrappedRate) {
  Body::JointInfo info;
  info.SetJointAxis(Body::FIRST_AXIS, -3e38f, 1);
  // The difference of 6e38 is beyond the range of float but fits a double. Subtracting 360 step by
  // step would make no progress at this size, because the step is lost in rounding.
  info.SetJointAxis(Body::FIRST_AXIS, 3e38f, 1);
  EXPECT_EQ(3e38f, info.Axis(Body::FIRST_AXIS));
  // With a time step of 1 s the largest rate is half a turn, or pi radians per second. The exact
  // value is not checked, since neighbouring floats at this size lie far more than a turn apart.
  EXPECT_LE(std::fabs(info.Rate(Body::FIRST_AXIS)), static_cast<float>(180 * DEG_TO_RAD));
  info.SetJointAxis(Body::FIRST_AXIS, -1e30f, 1);
  EXPECT_LE(std::fabs(info.Rate(Body::FIRST_AXIS)), static_cast<float>(180 * DEG_TO_RAD));
}

TEST(BodyJointInfo, WrapMatchesWholeTurnSubtractionForOrdinaryAngles) {
  // The fixed seed gives the same pairs on each run of a given build, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(-2000, 2000);
  std::uniform_int_distribution<int> degrees(-1080, 1080);
  for (int i = 0; i < 20000; ++i) {
    // Half the pairs on whole degrees, where the boundaries at +-180 lie.
    const bool whole = i % 2 == 0;
    // The two draws stand in separate statements, which fixes their order; as arguments of one
    // call, the order would be up to the compiler.
    const float first = whole ? static_cast<float>(degrees(random)) : angle(random);
    const float second = whole ? static_cast<float>(degrees(random)) : angle(random);
    // A new record for each pair makes sure the difference is taken from this pair's first angle.
    Body::JointInfo info;
    info.SetJointAxis(Body::FIRST_AXIS, first, 0.02f);
    info.SetJointAxis(Body::FIRST_AXIS, second, 0.02f);
    const float expected = LoopRate(first, second, 0.02f);
    // Equality is exact, so the tested code has to round just as the loop does. ASSERT stops at
    // the first bad pair and avoids thousands of repeated failures.
    ASSERT_EQ(expected, info.Rate(Body::FIRST_AXIS)) << first << " -> " << second;
    // Equality treats -0 and 0 alike, so the sign is checked apart. From 720 to 0 the loop
    // computes -720 + 360 + 360, which is +0, whereas std::fmod or std::remainder would give -0.
    ASSERT_EQ(std::signbit(expected), std::signbit(info.Rate(Body::FIRST_AXIS)))
        << first << " -> " << second;
  }
}

TEST(BodyJointInfo, SentRatesAreKeptPerAxis) {
  Body::JointInfo info;
  EXPECT_TRUE(IsUnknown(info.SentRate(Body::FIRST_AXIS)));
  info.SetSentRates(1.5f, -2);
  EXPECT_EQ(1.5f, info.SentRate(Body::FIRST_AXIS));
  EXPECT_EQ(-2, info.SentRate(Body::SECOND_AXIS));
  // Sent rates are what was asked of the joint; recording them must not pass for a measured rate.
  EXPECT_TRUE(IsUnknown(info.Rate(Body::FIRST_AXIS)));
}

TEST(BodyJointInfo, PrintsBothAnglesSeparatedByATab) {
  Body::JointInfo info;
  // No rate is needed here, so the time step can be 0. The second axis was never set and prints as
  // inf.
  info.SetJointAxis(Body::FIRST_AXIS, 1.5f, 0);
  std::ostringstream out;
  out << info;
  EXPECT_EQ("1.5\tinf", out.str());
}

namespace {

// The item list of the first list in the text, as a State block's reader passes it.
ParseTree JointItems(const std::string& text) {
  ParseTree top;
  unsigned position = 0;
  top.Parse(text, position);
  EXPECT_TRUE(top.valid);
  // An item without a list of its own has a null pointer, and the result is then an empty tree, as
  // it is for empty text.
  return top.items.empty() || !top.items.front().second ? ParseTree() : *top.items.front().second;
}

}  // namespace

TEST(BodyJointInfo, ReadJointInfoSetsOnlyTheValuesItIsGiven) {
  struct Case {
    const char* name;
    const char* text;
    float angle1, angle2, rate1, rate2;  // expected; the record starts as 1, 2, 3, 4
  };
  // Text that is no number reads as 0 and does not count as missing, so "abc" replaces the
  // starting 1. "inf" reads as infinity and so makes a known value unknown again. Spare numbers
  // after the first are ignored.
  const Case cases[] = {
      {"first axis only", "(J (axis1 -30) (rate1 0.5))", -30, 2, 0.5f, 4},
      {"every value", "(J (axis1 5) (axis2 6) (rate1 7) (rate2 8))", 5, 6, 7, 8},
      {"unknown values", "(J (axis2 inf) (rate2 inf))", 1, INF, 3, INF},
      {"later item wins", "(J (axis1 5) (axis1 9))", 9, 2, 3, 4},
      {"number text strtod cannot read", "(J (axis1 abc))", 0, 2, 3, 4},
      {"unknown tag skipped", "(J (axis3 5) (rate1 -1))", 1, 2, -1, 4},
      {"first of several numbers", "(J (axis1 5 6))", 5, 2, 3, 4},
  };
  LogCapture quiet({});  // keeps the level-8 trace off standard output
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four different starting values show both a value that was wrongly overwritten and one that
    // went to the wrong field.
    Body::JointInfo info;
    info.axes[Body::FIRST_AXIS].angle = 1;
    info.axes[Body::SECOND_AXIS].angle = 2;
    info.axes[Body::FIRST_AXIS].rate = 3;
    info.axes[Body::SECOND_AXIS].rate = 4;
    info.ReadJointInfo(JointItems(c.text));
    EXPECT_EQ(c.angle1, info.Axis(Body::FIRST_AXIS));
    EXPECT_EQ(c.angle2, info.Axis(Body::SECOND_AXIS));
    EXPECT_EQ(c.rate1, info.Rate(Body::FIRST_AXIS));
    EXPECT_EQ(c.rate2, info.Rate(Body::SECOND_AXIS));
  }
}

TEST(BodyJointInfo, ReadJointInfoTracesUnknownTagsAndTheResult) {
  LogCapture log({8});
  Body::JointInfo info;
  info.ReadJointInfo(JointItems("(J (axis3 5) (axis1 1.5))"));
  // An empty list changes nothing, so the values read before remain, and the result line is still
  // written.
  info.ReadJointInfo(ParseTree());
  EXPECT_EQ(
      "Unknown joint info tag: axis3\n"
      "\tReading joint info: 1.5 inf inf inf\n"
      "\tReading joint info: 1.5 inf inf inf\n",
      log.Text());
}
