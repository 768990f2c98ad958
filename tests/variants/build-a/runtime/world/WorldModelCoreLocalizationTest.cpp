#include "runtime/world/WorldModelCore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/SyntheticView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A left-side model with uniform number 1, as a fresh agent after its first game state.
struct Model : WorldModelCore {
  Model() : WorldModelCore(nullptr) {
    teamName = "Kestrelvane-Vendrik";
    HandlePerception("(GS (unum 1) (team left))");
  }
  const PlayerObject& Me() const { return players[myId - TEAMMATE_1]; }
  bool FixedAt(float time) const { return lastLocalizationTime == time; }
};

// Server names of our landmarks when we play on the left.
const char* ServerName(VisionObject landmark) {
  static const char* const names[] = {"F2L", "F2R", "F1L", "F1R", "G2L", "G2R", "G1L", "G1R"};
  return names[landmark];
}

std::string View(const TruePose& pose, double time, const std::vector<VisionObject>& seen) {
  const SyntheticView view(pose);
  std::vector<std::string> items;
  for (VisionObject landmark : seen) items.push_back(view.Landmark(ServerName(landmark)));
  return view.Message(time, items);
}

const std::vector<VisionObject> kOwnPosts{GOAL_RIGHT_US, GOAL_LEFT_US};
const std::vector<VisionObject> kOwnPostsAndFlag{GOAL_RIGHT_US, GOAL_LEFT_US, FLAG_LEFT_US};

// Facing the own goal with a level camera: every fix of these views is exact.
TruePose FacingOwnGoal(float x, float y, float z = 0.5f) { return {{x, y, z}, 180}; }

void ExpectNear(const Vector3D& expected, const Vector3D& actual, double tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The field yaw matrix of a fix stored at `me`: Rz(-bearing of the own goal-line centre).
void ExpectFieldYawFrom(const Vector3D& me, const WorldModelCore::RotationMatrix& m) {
  const double alpha = -std::atan2(0.0 - me.y, -9.0 - me.x);
  EXPECT_NEAR(std::cos(alpha), m[0], 1e-5);
  EXPECT_NEAR(std::sin(alpha), m[1], 1e-5);
  EXPECT_NEAR(-std::sin(alpha), m[4], 1e-5);
}

double AngleBetweenDeg(const Vector3D& a, const Vector3D& b) {
  const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
  const double norms = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
  return std::acos(std::min(1.0, std::max(-1.0, dot / norms))) * 180 / kPi;
}

template <class T, class = void>
struct HasPositionHistory : std::false_type {};
template <class T>
struct HasPositionHistory<T, std::void_t<decltype(std::declval<T>().positionHistory)>> : std::true_type {};

}  // namespace

TEST(BlendedLocalization, KeepsNoPositionHistory) {
  EXPECT_FALSE(HasPositionHistory<WorldModelCore>::value);
}

TEST(BlendedLocalization, EachFixMovesTheStoredPositionPartWay) {
  struct Case {
    const char* name;
    std::optional<TruePose> earlier;  // the pose of a first fix
    TruePose pose;
    std::vector<VisionObject> seen;
    Vector3D stored;
    std::vector<VisionObject> earlierSeen = kOwnPosts;
  };
  const Case cases[] = {
      {"the first fix is stored as it is", std::nullopt, FacingOwnGoal(-6, 0), kOwnPosts, {-6, 0, 0.5f}},
      {"two landmarks: halfway", FacingOwnGoal(-6, 0), FacingOwnGoal(-4, 0), kOwnPosts, {-5, 0, 0.5f}},
      {"two landmarks, sideways too", FacingOwnGoal(-6, 2), FacingOwnGoal(-4, 0), kOwnPosts, {-5, 1, 0.5f}},
      {"three landmarks: 70 %", FacingOwnGoal(-6, 0), FacingOwnGoal(-4, 0), kOwnPostsAndFlag, {-4.6f, 0, 0.5f}},
      {"blended height 0.36 is reset", FacingOwnGoal(-6, 0), FacingOwnGoal(-4, 0, 0.3f), kOwnPostsAndFlag,
       {-4.6f, 0, 0.5f}},
      {"height 0.45 is blended, not reset", FacingOwnGoal(-6, 0), FacingOwnGoal(-4, 0, 0.45f),
       kOwnPostsAndFlag, {-4.6f, 0, 0.465f}},
      {"a first fix at height 0.3 is reset", std::nullopt, FacingOwnGoal(-4, 0, 0.3f), kOwnPostsAndFlag,
       {-4, 0, 0.5f}},
      {"a fix at height 0.65 is blended before the limit", FacingOwnGoal(-6, 0, 0.45f),
       FacingOwnGoal(-4, 0, 0.65f), kOwnPostsAndFlag, {-4.6f, 0, 0.59f}, kOwnPostsAndFlag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model wm;
    if (c.earlier) {
      wm.HandlePerception(View(*c.earlier, 20, c.earlierSeen));
      ASSERT_TRUE(wm.FixedAt(20));
    }
    LogCapture log({13});
    wm.HandlePerception(View(c.pose, 21, c.seen));
    ASSERT_TRUE(wm.FixedAt(21));
    const Vector3D& me = wm.Me().globalPosition;
    ExpectNear(c.stored, me, 1e-4);
    // The attitude is taken from the stored, blended position, and so is the trace.
    ExpectFieldYawFrom(me, wm.rotationMatrices[5]);
    std::ostringstream trace;
    trace << "My pos: " << me;
    EXPECT_TRUE(log.Contains(trace.str())) << log.Text();
  }
}

TEST(BlendedLocalization, WithoutAFixTheStoredPositionStays) {
  Model wm;
  wm.HandlePerception(View(FacingOwnGoal(-6, 1), 20, kOwnPosts));
  const Vector3D before = wm.Me().globalPosition;
  // Long after, a vision message with only a corner flag: no fix.
  wm.HandlePerception(View(FacingOwnGoal(-2, -3), 95, {FLAG_LEFT_US}));
  EXPECT_EQ(0, std::memcmp(&before, &wm.Me().globalPosition, sizeof before));
  EXPECT_FLOAT_EQ(20, wm.lastLocalizationTime);
}

TEST(BlendedLocalization, AFixThatIsNotANumberIsNotBlended) {
  Model wm;
  wm.HandlePerception(View(FacingOwnGoal(-6, 0), 20, kOwnPosts));
  const Vector3D before = wm.Me().globalPosition;
  const auto matrices = wm.rotationMatrices;

  // Both posts at one point of the camera: no goal line to measure along.
  wm.HandlePerception("(time (now 20.06))(See (G1L (pol 4 10 3)) (G2L (pol 4 10 3)))");
  EXPECT_TRUE(wm.FixedAt(20));
  EXPECT_EQ(0, std::memcmp(&before, &wm.Me().globalPosition, sizeof before));
  EXPECT_TRUE(matrices == wm.rotationMatrices);

  // The next good fix is blended with the last good position.
  wm.HandlePerception(View(FacingOwnGoal(-4, 0), 20.12, kOwnPosts));
  ASSERT_TRUE(wm.FixedAt(20.12f));
  ExpectNear({-5, 0, 0.5f}, wm.Me().globalPosition, 1e-4);
}

TEST(BlendedLocalization, ConvergesOnAPoseSeenOverAndOver) {
  // Beamed at (-6, -1); the robot then stands at its true pose, turned and with its head
  // to the left, and sees the own posts, in every other message with the left corner flag.
  const TruePose beamed = FacingOwnGoal(-6, -1);
  const TruePose pose{{-3, 1.5f, 0.54f}, 200, 0, 0, 20, 0};
  Model wm;
  wm.HandlePerception(View(beamed, 20, kOwnPosts));
  Vector3D expected = {-6, -1, 0.5f};
  ExpectNear(expected, wm.Me().globalPosition, 1e-4);

  double time = 20;
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k);
    time += 0.06;
    const bool threeLandmarks = k % 2 == 1;
    wm.HandlePerception(View(pose, time, threeLandmarks ? kOwnPostsAndFlag : kOwnPosts));
    // A two-landmark fix has height 0.5; a three-landmark one the camera's.
    const Vector3D fix{pose.camera.x, pose.camera.y, threeLandmarks ? pose.camera.z : 0.5f};
    const float w = threeLandmarks ? 0.7f : 0.5f;
    expected = expected * (1 - w) + fix * w;
    ExpectNear(expected, wm.Me().globalPosition, 1e-3);
  }
  // Settled in the plane, and so is the heading. The height keeps swinging between the
  // two kinds of fix (0.5 and 0.54), which tilts the attitude by a few hundredths of a degree.
  EXPECT_NEAR(pose.camera.x, wm.Me().globalPosition.x, 1e-3);
  EXPECT_NEAR(pose.camera.y, wm.Me().globalPosition.y, 1e-3);
  const Vector3D forward = SyntheticView(pose).TorsoToField({1, 0, 0});
  const Vector3D& direction = wm.Me().direction;
  EXPECT_LT(AngleBetweenDeg({forward.x, forward.y, 0}, {direction.x, direction.y, 0}), 0.01);
  EXPECT_LT(AngleBetweenDeg(forward, direction), 0.1);
}
