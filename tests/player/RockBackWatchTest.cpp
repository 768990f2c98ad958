#include "player/RockBackWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The accelerometer of a torso pitched `deg` degrees up from lying on its back.
Vector3D Pitched(float deg) {
  const float rad = deg / 57.29577951308232f;
  return {0, 9.81f * std::cos(rad), 9.81f * std::sin(rad)};
}

// The index of the first reading the watch answers true to, or -1.
int FirstAlarm(const std::vector<float>& pitches) {
  RockBackWatch watch;
  for (std::size_t i = 0; i < pitches.size(); ++i) {
    const float p = pitches[i];
    const Vector3D a = std::isnan(p) ? Vector3D{p, p, p} : Pitched(p);
    if (watch.Update(a)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Pitches as the server's get-ups from the back read them, one a cycle.
TEST(RockBackWatch, FindsATryThatFellBackAndNoOther) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<float> pitches;
    int alarm;
  } cases[] = {
      {"stood up by way of the front", {0, 2, 38, 76, 19, 50, 95, 140, 160, 179, -170, 172, 150, 110, 91, 90, 90}, -1},
      {"stood up, lying on the back at the start",
       {0, 0, 0, 0, 0, 0, 1, 2, 38, 95, 140, 170, -175, 160, 120, 95, 90, 90}, -1},
      {"leaned forward, then back onto the back", {0, 38, 76, 95, 140, 130, 105, 81, 29, -4, 18, 3, 3, 2, 0}, 12},
      {"a reading off the back breaks the run", {0, 38, 120, 125, 110, 60, 20, 10, -69, 18, 3, 3, 2, 1}, 13},
      {"never leaned forward", {1, 6, 20, 30, 62, 21, 21, 20, -2, 9, 2, -5, 3, -8, -6}, -1},
      {"a knock of two readings is no lean", {0, 2, 130, 125, 40, 5, 3, 2, 1, 0, 0, 0}, -1},
      {"not a number neither leans nor lies", {0, 120, 130, 140, nan, nan, nan, nan, nan, 5, 5, 5, 5}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.alarm, FirstAlarm(c.pitches));
  }
}
