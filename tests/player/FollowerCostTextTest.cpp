/*
 * Checks the pair that turns a follower's cost into text and back: the writer scales by 100 and
 * rounds, and the reader yields the scaled number or nullopt.
 */
#include "player/FollowerCostText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FollowerCostText, WritesTheRoundedCostTimesAHundred) {
  const float inf = std::numeric_limits<float>::infinity();
  // The scaling comes before the rounding: 3.456 becomes 345.6 and then 346, while 0.005 becomes
  // 0.5 and goes up to 1.
  const struct {
    float cost;
    const char* text;
  } cases[] = {{3.456f, "346"}, {0, "0"}, {inf, "inf"}, {5.0f, "500"}, {0.005f, "1"},
               {12.344f, "1234"}, {20.0f, "2000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, FollowerCostText(c.cost));
  }
}

TEST(FollowerCostText, ReadsOnlyWholeNonNegativeNumbersAndInf) {
  const struct {
    const char* text;
    std::optional<float> cost;
  } cases[] = {
      {"346", 346.0f},  {"0", 0.0f},  {"12.5", 12.5f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"", std::nullopt},  // the key alone
      {"x", std::nullopt},    {"-5", std::nullopt},   {"12abc", std::nullopt},
      {"nan", std::nullopt},  {"+5", std::nullopt},   {" 5", std::nullopt},
      {"infinity", std::nullopt}, {"1e60", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.cost, ReadFollowerCostText(c.text));
  }
}

TEST(FollowerCostText, WhatOneWritesTheOtherReads) {
  for (float cost : {0.0f, 0.42f, 3.456f, 17.9f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(cost);
    const std::optional<float> read = ReadFollowerCostText(FollowerCostText(cost));
    ASSERT_TRUE(read.has_value());
    // The reader does not divide by 100 again, so 3.456 comes back as 346.
    EXPECT_EQ(std::roundf(cost * 100.0f), *read);
  }
}
