/*
 * Checks how the world model turns sightings of field landmarks into its own position, heading and
 * rotation matrices, and what it then derives for the ball and other players. A typical test picks
 * a true pose, has SyntheticView render what is seen from it as a perception message, feeds that
 * to a Model through HandlePerception and compares the stored result with the truth. The chosen
 * landmark combination shows only in the trace text, so a LogCapture has to exist before the
 * message it is meant to observe is handled. Time comes from the messages themselves, which lets
 * the tests place sightings a few hundredths of a second apart.
 */
#include "runtime/world/WorldModelCore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/SyntheticView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr double kPi = 3.14159265358979323846;

// A left-side model with uniform number 1, as a fresh agent after its first game state.
struct Model : WorldModelCore {
  // The team name is assigned before the game state message is handled, and that message supplies
  // the number and side before a test sends its first vision.
  explicit Model(bool left = true) : WorldModelCore(nullptr) {
    teamName = kTeam;
    HandlePerception(std::string("(GS (unum 1) (team ") + (left ? "left" : "right") + "))");
  }
  // The players array starts at TEAMMATE_1 and also holds the opponents, so an object id has to be
  // reduced by TEAMMATE_1 before it is used as an index.
  const PlayerObject& Me() const { return players[myId - TEAMMATE_1]; }
  // A fix belongs to the latest message only if its time equals the current time exactly. The
  // second condition keeps two equal zero times from passing as a fix.
  bool FixedNow() const { return lastLocalizationTime == currentTime && currentTime > 0; }
};

// The clamp keeps rounding from pushing the cosine just past 1, where acos returns NaN. With a
// zero vector the quotient is NaN, which std::max turns into -1, so the result is 180 degrees and
// the upper bounds in the tests fail as they should.
double AngleBetweenDeg(const Vector3D& a, const Vector3D& b) {
  const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
  const double norms = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
  return std::acos(std::min(1.0, std::max(-1.0, dot / norms))) * 180 / kPi;
}

void ExpectNear(const Vector3D& expected, const Vector3D& actual, double tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The diagonal of a 4x4 matrix stored in 16 elements sits at indices 0, 5, 10 and 15, the
// multiples of 5. The comparison is exact, so a matrix that is only close to identity does not
// pass.
bool IsIdentity(const WorldModelCore::RotationMatrix& m) {
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

// Server names of our landmarks when we play on the left.
const char* ServerName(VisionObject landmark) {
  // Indexed by the enum value, so the order here must match VisionObject, and passing something
  // other than these eight landmarks would read past the end.
  static const char* const names[] = {"F2L", "F2R", "F1L", "F1R", "G2L", "G2R", "G1L", "G1R"};
  return names[landmark];
}

std::vector<std::string> Landmarks(const SyntheticView& view, const std::vector<VisionObject>& seen) {
  std::vector<std::string> items;
  for (VisionObject landmark : seen) items.push_back(view.Landmark(ServerName(landmark)));
  return items;
}

}  // namespace

// The trace is checked as well as the pose, because with exact sightings several landmark
// combinations would lead to the same pose and a wrong choice would go unnoticed.
TEST(SelfLocalization, EveryRowOfTheLandmarkChoiceFixesThePose) {
  // Own goal line: stand at (-5, 1) facing it; opponent line: at (4, -1.5) facing it.
  // Two-landmark fixes take the camera as level, so they are given a level torso (and a
  // turned neck); three-landmark fixes also recover a pitched and rolled torso.
  const TruePose own3{{-5, 1, 0.54f}, 170, 6, -4, 20, 0};
  const TruePose them3{{4, -1.5f, 0.54f}, 10, -5, 3, -30, 0};
  // The two angles after the heading tilt the torso: zero here and in them2, but 6 and -4 in own3
  // and -5 and 3 in them3.
  const TruePose own2{{-5, 1, 0.54f}, 190, 0, 0, 25, 0};
  const TruePose them2{{4, -1.5f, 0.54f}, -15, 0, 0, -35, 0};
  struct Case {
    const char* name;
    TruePose pose;
    std::vector<VisionObject> seen;
    const char* trace;  // names the fix and its landmarks in order
  };
  // Two-landmark traces name the landmark further to the right first, such as right post before
  // left flag, or right flag before left post. Three-landmark traces start with the flag, then the
  // post on its side, then the other post. The row with both flags lists the right one first and
  // still expects the left, so message order does not decide.
  const Case cases[] = {
      {"own posts and left flag", own3, {GOAL_LEFT_US, GOAL_RIGHT_US, FLAG_LEFT_US},
       "Flags: FLAG_LEFT_US GOAL_LEFT_US GOAL_RIGHT_US"},
      {"own posts and right flag", own3, {GOAL_LEFT_US, GOAL_RIGHT_US, FLAG_RIGHT_US},
       "Flags: FLAG_RIGHT_US GOAL_RIGHT_US GOAL_LEFT_US"},
      {"own posts and both flags take the left", own3,
       {GOAL_LEFT_US, GOAL_RIGHT_US, FLAG_RIGHT_US, FLAG_LEFT_US},
       "Flags: FLAG_LEFT_US GOAL_LEFT_US GOAL_RIGHT_US"},
      {"own posts", own2, {GOAL_LEFT_US, GOAL_RIGHT_US},
       "2 goal flags: GOAL_RIGHT_US GOAL_LEFT_US"},
      {"all four posts take the own", own2, {GOAL_LEFT_US, GOAL_RIGHT_US, GOAL_LEFT_THEM, GOAL_RIGHT_THEM},
       "2 goal flags: GOAL_RIGHT_US GOAL_LEFT_US"},
      {"their posts and left flag", them3, {GOAL_LEFT_THEM, GOAL_RIGHT_THEM, FLAG_LEFT_THEM},
       "Flags: FLAG_LEFT_THEM GOAL_LEFT_THEM GOAL_RIGHT_THEM"},
      {"their posts and right flag", them3, {GOAL_LEFT_THEM, GOAL_RIGHT_THEM, FLAG_RIGHT_THEM},
       "Flags: FLAG_RIGHT_THEM GOAL_RIGHT_THEM GOAL_LEFT_THEM"},
      {"their posts", them2, {GOAL_LEFT_THEM, GOAL_RIGHT_THEM},
       "2 goal flags: GOAL_RIGHT_THEM GOAL_LEFT_THEM"},
      {"own left flag, left post", own2, {FLAG_LEFT_US, GOAL_LEFT_US},
       "2 goal flags: GOAL_LEFT_US FLAG_LEFT_US"},
      {"own left flag, right post", own2, {FLAG_LEFT_US, GOAL_RIGHT_US},
       "2 goal flags: GOAL_RIGHT_US FLAG_LEFT_US"},
      {"own right flag, right post", own2, {FLAG_RIGHT_US, GOAL_RIGHT_US},
       "2 goal flags: FLAG_RIGHT_US GOAL_RIGHT_US"},
      {"own right flag, left post", own2, {FLAG_RIGHT_US, GOAL_LEFT_US},
       "2 goal flags: FLAG_RIGHT_US GOAL_LEFT_US"},
      {"their left flag, left post", them2, {FLAG_LEFT_THEM, GOAL_LEFT_THEM},
       "2 goal flags: GOAL_LEFT_THEM FLAG_LEFT_THEM"},
      {"their left flag, right post", them2, {FLAG_LEFT_THEM, GOAL_RIGHT_THEM},
       "2 goal flags: GOAL_RIGHT_THEM FLAG_LEFT_THEM"},
      {"their right flag, right post", them2, {FLAG_RIGHT_THEM, GOAL_RIGHT_THEM},
       "2 goal flags: FLAG_RIGHT_THEM GOAL_RIGHT_THEM"},
      {"their right flag, left post", them2, {FLAG_RIGHT_THEM, GOAL_LEFT_THEM},
       "2 goal flags: FLAG_RIGHT_THEM GOAL_LEFT_THEM"},
      {"near the goal the height does not lengthen the distance", {{-8.2f, 0.4f, 0.54f}, 175, 3, 2, 0, 0},
       {GOAL_LEFT_US, GOAL_RIGHT_US, FLAG_LEFT_US}, "Flags: FLAG_LEFT_US GOAL_LEFT_US GOAL_RIGHT_US"},
  };
  // Each again with the head tilted down 45 degrees, about where the walk holds it: a
  // tilted camera sees landmarks aside at other bearings and elevations too.
  for (const float headPitch : {0.0f, -45.0f}) {
    for (const Case& plain : cases) {
      // Copied because the table is const and its rows run once per head pitch.
      Case c = plain;
      c.pose.headPitchDeg = headPitch;
      SCOPED_TRACE(std::string(c.name) + ", head pitch " + std::to_string(headPitch));
      Model wm;
      const SyntheticView view(c.pose);
      LogCapture log({13});
      ASSERT_TRUE(wm.HandlePerception(view.Message(20, Landmarks(view, c.seen))));
      EXPECT_TRUE(log.Contains(c.trace));
      ASSERT_TRUE(wm.FixedNow());
      // Searching with rfind from position 0 can match only at the start of the text, so this is a
      // prefix test. The other traces begin with "2 goal flags" and give false.
      const bool threeLandmarks = std::string(c.trace).rfind("Flags", 0) == 0;
      const Vector3D& me = wm.Me().globalPosition;
      // Exact geometry: only float rounding of the sightings is left.
      EXPECT_NEAR(c.pose.camera.x, me.x, 1e-3);
      EXPECT_NEAR(c.pose.camera.y, me.y, 1e-3);
      // A two-landmark fix does not recover the height: it stores 0.5 although these cameras are
      // at 0.54, a gap far above the tolerance.
      EXPECT_NEAR(threeLandmarks ? c.pose.camera.z : 0.5f, me.z, 1e-3);
      // This is the torso's forward axis, not the camera's, so the turned neck must have been
      // taken out of the model's direction.
      const Vector3D forward = view.TorsoToField({1, 0, 0});
      EXPECT_LT(AngleBetweenDeg(forward, wm.Me().direction), 0.01);
      // With matrices 0, 1, 3 and 4 at identity, the camera-to-field product shrinks to the
      // transpose of matrix 5 times matrix 2.
      if (!threeLandmarks) {
        // A level camera: a turn about the vertical only.
        for (int k : {0, 1, 3, 4}) EXPECT_TRUE(IsIdentity(wm.rotationMatrices[k])) << k;
      }
    }
  }
}

TEST(SelfLocalization, FacingTheOwnGoalFromTheFrontGivesTheExpectedFix) {
  Model wm;
  // The camera height equals the 0.5 that a two-landmark fix stores, so z can be compared along
  // with x and y.
  const SyntheticView view({{-6, 0, 0.5f}, 180});
  wm.HandlePerception(view.Message(33.3, Landmarks(view, {GOAL_RIGHT_US, GOAL_LEFT_US})));
  ExpectNear({-6, 0, 0.5f}, wm.Me().globalPosition, 1e-4);
  ExpectNear({-1, 0, 0}, wm.Me().direction, 1e-5);
  EXPECT_FLOAT_EQ(33.3f, wm.lastLocalizationTime);
}

// A usable pair is two posts of one end, or a flag and a post of the same end. The second row does
// contain such a pair at their end, yet the lone own flag is taken first and there is no fallback
// to it.
TEST(SelfLocalization, UnusablePairsGiveNoFix) {
  const SyntheticView view({{-4, 2, 0.54f}, 60});
  const std::vector<std::vector<VisionObject>> cases = {
      {FLAG_LEFT_US, FLAG_RIGHT_US},
      {FLAG_LEFT_US, FLAG_LEFT_THEM, GOAL_LEFT_THEM},  // the own flag is tried first
      {FLAG_RIGHT_THEM},
      {GOAL_LEFT_US, GOAL_RIGHT_THEM},
  };
  for (const auto& seen : cases) {
    SCOPED_TRACE(VisionObjectToStr[seen[0]]);
    Model wm;
    LogCapture log({13});
    wm.HandlePerception(view.Message(20, Landmarks(view, seen)));
    // Both kinds of fix log a line beginning with this word, so its absence shows that neither was
    // started.
    EXPECT_FALSE(log.Contains("Localizing"));
    EXPECT_FLOAT_EQ(0, wm.lastLocalizationTime);
    EXPECT_TRUE(IsUnknown(wm.Me().globalPosition));
  }
}

// The mapping is a pure rotation without the camera's position, so agreement on the three axes
// settles it for other vectors too. The round trips run in both orders to show that the two
// methods undo each other.
TEST(SelfLocalization, MatricesTurnCameraVectorsIntoFieldVectorsAndBack) {
  Model wm;
  const SyntheticView view({{-3, -2, 0.54f}, 200, 7, -5, 15, 0});
  wm.HandlePerception(view.Message(20, Landmarks(view, {FLAG_RIGHT_US, GOAL_RIGHT_US, GOAL_LEFT_US})));
  ASSERT_TRUE(wm.FixedNow());
  // The camera frame of the model is the torso's (the neck turn is added to each bearing).
  for (const Vector3D v : {Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1), Vector3D(2.5f, -1, 0.3f)}) {
    ExpectNear(view.TorsoToField(v), wm.CameraToField(v), 1e-4);
    ExpectNear(v, wm.FieldToCamera(wm.CameraToField(v)), 1e-5);
    ExpectNear(v, wm.CameraToField(wm.FieldToCamera(v)), 1e-5);
  }
}

TEST(SelfLocalization, SeenObjectsGetTheirFieldPositions) {
  Model wm;
  const SyntheticView view({{1, 1, 0.54f}, -20, 4, 2, -10, 0});
  const Vector3D ball{2.5f, 0.2f, 0.04f};
  const Vector3D head{3, -1, 0.5f};
  const Vector3D foot{3.1f, -1.1f, 0.02f};
  std::vector<std::string> items = Landmarks(view, {GOAL_LEFT_THEM, GOAL_RIGHT_THEM, FLAG_RIGHT_THEM});
  items.push_back(view.Ball(ball));
  items.push_back(view.Player("Rival", 4, {{"head", head}, {"rfoot", foot}}));
  wm.HandlePerception(view.Message(20, items));
  ASSERT_TRUE(wm.FixedNow());
  ExpectNear(ball, wm.ball.globalPosition, 1e-3);

  // Two of five limbs: the first measurement of the player is their mean.
  const PlayerObject& rival = wm.players[OPPONENT_4 - TEAMMATE_1];
  ExpectNear(head, rival.limbs[PlayerObject::HEAD].globalPosition, 1e-3);
  // Halfway between head and foot is (3.05, -1.05, 0.26).
  ExpectNear((head + foot) / 2, rival.globalPosition, 1e-3);
  EXPECT_FLOAT_EQ(20, rival.lastSeenTime);
  const PolarVector3D& h = rival.limbs[PlayerObject::HEAD].localPolar;
  const PolarVector3D& f = rival.limbs[PlayerObject::RIGHT_FOOT].localPolar;
  // The polar reading is averaged component by component, not recomputed from the mean field
  // position.
  EXPECT_FLOAT_EQ((h.distance + f.distance) / 2, rival.localPolar.distance);
  EXPECT_FLOAT_EQ((h.theta + f.theta) / 2, rival.localPolar.theta);
  EXPECT_TRUE(IsUnknown(wm.players[OPPONENT_5 - TEAMMATE_1].globalPosition));
}

TEST(SelfLocalization, WithoutAFixTheBallIsPredictedEvenWhenSeen) {
  Model wm;
  const SyntheticView view({{-3, 0, 0.54f}, 0});
  const std::vector<std::string> posts = Landmarks(view, {GOAL_LEFT_THEM, GOAL_RIGHT_THEM});
  std::vector<std::string> items = posts;
  items.push_back(view.Ball({0, 0, 0.04f}));
  wm.HandlePerception(view.Message(20, items));
  ASSERT_TRUE(wm.FixedNow());
  const float sampledAt = wm.ball.lastVelocityTime;

  // The ball is shown 1 m further on, but without a fix from this message the sighting is not
  // placed on the field. Prediction moves the ball by velocity times 0.5 s, which is 0 m here.
  wm.HandlePerception(view.Message(20.5, {view.Ball({1, 0, 0.04f})}));  // no landmarks
  EXPECT_FALSE(wm.FixedNow());
  EXPECT_NEAR(0, wm.ball.globalPosition.x, 1e-3);  // still zero velocity: stays put
  // The seen time advances to 20.5 while the velocity sample time stays, so a predicted position
  // is not taken for a measured one.
  EXPECT_FLOAT_EQ(sampledAt, wm.ball.lastVelocityTime);
  EXPECT_FLOAT_EQ(20.5f, wm.ball.lastSeenTime);
}

TEST(SelfLocalization, OnlySightingsOfTheCurrentVisionMessageCount) {
  const SyntheticView view({{-5, 1, 0.54f}, 170});
  // The two gaps straddle a window of 0.05 s. The flag appears only in the first message: 0.04 s
  // later it still counts and makes a three-landmark fix, 0.06 s later it has expired and the two
  // posts are used.
  for (const double gap : {0.04, 0.06}) {
    SCOPED_TRACE(gap);
    Model wm;
    wm.HandlePerception(view.Message(20, Landmarks(view, {GOAL_LEFT_US, GOAL_RIGHT_US, FLAG_LEFT_US})));
    // Created after the first message, whose own three-landmark trace would otherwise satisfy the
    // check below.
    LogCapture log({13});
    wm.HandlePerception(view.Message(20 + gap, Landmarks(view, {GOAL_LEFT_US, GOAL_RIGHT_US})));
    EXPECT_EQ(gap < 0.05, log.Contains("Localizing with 3 flags."));
    EXPECT_EQ(gap > 0.05, log.Contains("Localizing with 2 goal flags"));
  }
}

// An age of 0.02 s lies inside the 0.05 s window, so age alone would admit flags that were never
// seen, and a fix built on them would miss (-5, 1).
TEST(SelfLocalization, ObjectsNeverSeenDoNotCountOnAFreshServer) {
  Model wm;
  const SyntheticView view({{-5, 1, 0.54f}, 170});
  // At server time 0.02 every unseen landmark is "last seen" 0.02 s ago.
  wm.HandlePerception(view.Message(0.02, Landmarks(view, {GOAL_LEFT_US, GOAL_RIGHT_US})));
  ASSERT_TRUE(wm.FixedNow());
  EXPECT_NEAR(-5, wm.Me().globalPosition.x, 1e-3);
  EXPECT_NEAR(1, wm.Me().globalPosition.y, 1e-3);
}

TEST(SelfLocalization, DegenerateViewKeepsTheLastPose) {
  Model wm;
  const SyntheticView view({{-5, 1, 0.54f}, 170});
  wm.HandlePerception(view.Message(20, Landmarks(view, {GOAL_LEFT_US, GOAL_RIGHT_US})));
  ASSERT_TRUE(wm.FixedNow());
  // Position, direction and matrices are copied, since the second message is handled by the same
  // model and references would compare the new state with itself.
  const Vector3D position = wm.Me().globalPosition;
  const Vector3D direction = wm.Me().direction;
  const auto matrices = wm.rotationMatrices;

  // Both posts at one point of the camera: no goal line to measure along.
  wm.HandlePerception("(time (now 20.06))(See (G1L (pol 4 10 3)) (G2L (pol 4 10 3)))");
  EXPECT_FALSE(wm.FixedNow());
  EXPECT_FLOAT_EQ(20, wm.lastLocalizationTime);
  // Compared byte by byte, so even a recomputed pose that differs only by rounding fails.
  EXPECT_EQ(0, std::memcmp(&position, &wm.Me().globalPosition, sizeof position));
  EXPECT_EQ(0, std::memcmp(&direction, &wm.Me().direction, sizeof direction));
  EXPECT_TRUE(matrices == wm.rotationMatrices);
}

// The goal lines lie at x = -9 and x = 9, so camera and landmarks fall on one line and the
// triangle between them is flat. Unlike two posts seen at a single point, these landmarks still
// differ in distance, which leaves a line to measure along. The angle tolerance is 0.05 degrees
// here, against 0.01 in the table test.
TEST(SelfLocalization, CameraOnTheGoalLineStillFixes) {
  for (const TruePose& pose : {TruePose{{-9, 3, 0.5f}, 270}, TruePose{{9, -3.5f, 0.5f}, 90}}) {
    Model wm;
    const SyntheticView view(pose);
    const bool own = pose.camera.x < 0;
    wm.HandlePerception(view.Message(
        20, Landmarks(view, own ? std::vector<VisionObject>{FLAG_LEFT_US, GOAL_LEFT_US}
                                : std::vector<VisionObject>{FLAG_RIGHT_THEM, GOAL_RIGHT_THEM})));
    ASSERT_TRUE(wm.FixedNow());
    EXPECT_NEAR(pose.camera.x, wm.Me().globalPosition.x, 1e-3);
    EXPECT_NEAR(pose.camera.y, wm.Me().globalPosition.y, 1e-3);
    EXPECT_LT(AngleBetweenDeg(view.TorsoToField({1, 0, 0}), wm.Me().direction), 0.05);
  }
}

TEST(SelfLocalization, ImplausibleCameraHeightIsReplacedByStandingHeight) {
  struct Case {
    float height;
    float stored;
  };
  // Heights 0.35 and 0.65 fall outside the accepted range and become 0.5, while 0.45 is kept.
  // Three landmarks are needed to show this, because a two-landmark fix stores 0.5 whatever the
  // true height.
  for (const Case& c : {Case{0.35f, 0.5f}, Case{0.65f, 0.5f}, Case{0.45f, 0.45f}}) {
    SCOPED_TRACE(c.height);
    Model wm;
    const SyntheticView view({{-4, 0, c.height}, 180});
    wm.HandlePerception(view.Message(20, Landmarks(view, {GOAL_LEFT_US, GOAL_RIGHT_US, FLAG_LEFT_US})));
    ASSERT_TRUE(wm.FixedNow());
    EXPECT_NEAR(c.stored, wm.Me().globalPosition.z, 1e-3);
  }
}

TEST(SelfLocalization, MatricesFollowTheDocumentedLayoutForDirectReaders) {
  // Skills and trainers multiply the matrices themselves: element (r, c) at 4c + r, the
  // camera-to-field product M5t M4t M3t M0 M1 M2.
  auto element = [](const WorldModelCore::RotationMatrix& m, int r, int c) { return m[4 * c + r]; };
  // For a rotation the transpose is the inverse, so applying a matrix transposed undoes its turn.
  // Only the upper left 3x3 part is used.
  auto apply = [&](const WorldModelCore::RotationMatrix& m, const Vector3D& v, bool transposed) {
    float out[3];
    const float in[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 3; ++r) {
      out[r] = 0;
      for (int c = 0; c < 3; ++c) out[r] += (transposed ? element(m, c, r) : element(m, r, c)) * in[c];
    }
    return Vector3D(out[0], out[1], out[2]);
  };

  Model level;
  const SyntheticView front({{-5, 1, 0.5f}, 190});
  level.HandlePerception(front.Message(20, Landmarks(front, {GOAL_RIGHT_US, GOAL_LEFT_US})));
  ASSERT_TRUE(level.FixedNow());
  // Field yaw: Rz(-bearing of the goal-line centre (-9, 0) from (-5, 1)).
  const double alpha = -std::atan2(-1.0, -4.0);
  // From (-5, 1) the centre lies at offset (-4, -1), a bearing of about -166 degrees, so alpha is
  // about 166 with cosine -0.970 and sine 0.243. Swapping rows and columns would flip the sign of
  // the sine elements. The heading of 190, or -170, differs by 4 degrees, so this matrix alone is
  // not the robot's heading.
  const auto& yaw = level.rotationMatrices[5];
  EXPECT_NEAR(std::cos(alpha), element(yaw, 0, 0), 1e-5);
  EXPECT_NEAR(-std::sin(alpha), element(yaw, 0, 1), 1e-5);
  EXPECT_NEAR(std::sin(alpha), element(yaw, 1, 0), 1e-5);
  EXPECT_NEAR(std::cos(alpha), element(yaw, 1, 1), 1e-5);
  EXPECT_FLOAT_EQ(1, element(yaw, 2, 2));
  EXPECT_FLOAT_EQ(1, element(yaw, 3, 3));

  // A tilted torso is needed here, since a level fix leaves four of the six matrices at identity
  // and could not reveal a wrong order among them.
  Model tilted;
  const SyntheticView view({{-3, -2, 0.54f}, 200, 7, -5, 0, 0});
  tilted.HandlePerception(view.Message(20, Landmarks(view, {FLAG_RIGHT_US, GOAL_RIGHT_US, GOAL_LEFT_US})));
  ASSERT_TRUE(tilted.FixedNow());
  const auto& m = tilted.rotationMatrices;
  const Vector3D v(0.3f, -1.2f, 2);
  // The product acts from the right, so matrix 2 comes first and the transpose of matrix 5 last.
  // Rotations do not commute, and another order would give a different vector.
  Vector3D field = apply(m[2], v, false);
  field = apply(m[1], field, false);
  field = apply(m[0], field, false);
  field = apply(m[3], field, true);
  field = apply(m[4], field, true);
  field = apply(m[5], field, true);
  ExpectNear(view.TorsoToField(v), field, 1e-4);
}

TEST(SelfLocalization, PlayerVelocityIsSampledAtTheTimeOfTheSighting) {
  const SyntheticView view({{-3, 0, 0.5f}, 0});  // two-landmark fixes store z 0.5
  auto message = [&view](double time, Vector3D at) {
    std::vector<std::string> items = Landmarks(view, {GOAL_LEFT_THEM, GOAL_RIGHT_THEM});
    std::vector<std::pair<std::string, Vector3D>> limbs;
    // The five limbs share one point, so their mean is that point and the expected position needs
    // no averaging.
    for (const char* limb : {"head", "rlowerarm", "llowerarm", "rfoot", "lfoot"}) limbs.emplace_back(limb, at);
    items.push_back(view.Player("Rival", 7, limbs));
    return view.Message(time, items);
  };
  Model wm;
  wm.HandlePerception(message(20, {1, 0, 0.3f}));
  wm.HandlePerception(message(20.5, {2, 0.5f, 0.3f}));
  const PlayerObject& rival = wm.players[OPPONENT_7 - TEAMMATE_1];
  ExpectNear({2, 0.5f, 0.3f}, rival.globalPosition, 1e-3);  // five limbs: no blend
  // The player moves by (1, 0.5, 0) in 0.5 s, which gives (2, 1, 0) per second. Dividing by 0.5
  // doubles position errors, hence a wider tolerance than for the position.
  ExpectNear({2, 1, 0}, rival.velocity, 1e-2);
}
