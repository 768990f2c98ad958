/*
 * Exercises the world model without a server: each test builds a model on a null link and either
 * writes its fields directly or passes message text to HandlePerception. The first half checks
 * starting values and the queries derived from the agent's position, acceleration and body. The
 * second half checks the waiting calls and the mailbox across threads, with std::async standing in
 * for the agent's threads and StopSense as the event that releases them.
 */
#include "runtime/world/WorldModelCore.h"

#include "runtime/world/WorldModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <sstream>
#include <thread>

namespace {

// An upper limit, not a delay: wait_for returns as soon as the future is ready, so only a failing
// run spends this time.
constexpr auto kGenerous = std::chrono::seconds(30);

// Players are indexed by their distance from TEAMMATE_1, so with the starting myId this writes
// players[0].
void PlaceMe(WorldModelCore& wm, Vector3D position) {
  wm.players[wm.myId - TEAMMATE_1].globalPosition = position;
}

}  // namespace

TEST(WorldModelCore, StartsWithTheLandmarkTableAndEveryObjectInItsSlot) {
  const WorldModel wm(nullptr);
  struct Landmark {
    VisionObject object;
    Vector3D position;
  };
  const Landmark table[] = {
      {FLAG_RIGHT_US, {-9, -6, 0}},       {FLAG_RIGHT_THEM, {9, -6, 0}},
      {FLAG_LEFT_US, {-9, 6, 0}},         {FLAG_LEFT_THEM, {9, 6, 0}},
      {GOAL_RIGHT_US, {-9, -1.05f, 0.8f}}, {GOAL_RIGHT_THEM, {9, -1.05f, 0.8f}},
      {GOAL_LEFT_US, {-9, 1.05f, 0.8f}},   {GOAL_LEFT_THEM, {9, 1.05f, 0.8f}},
  };
  for (const Landmark& l : table) {
    SCOPED_TRACE(VisionObjectToStr[l.object]);
    // Compares addresses, not values: the table must point into the model's own storage, or
    // updates made through one path would not show in the other.
    EXPECT_EQ(&wm.landmarks[l.object], wm.objects[l.object]);
    EXPECT_FLOAT_EQ(l.position.x, wm.objects[l.object]->globalPosition.x);
    EXPECT_FLOAT_EQ(l.position.y, wm.objects[l.object]->globalPosition.y);
    EXPECT_FLOAT_EQ(l.position.z, wm.objects[l.object]->globalPosition.z);
    EXPECT_FALSE(wm.IsSeen(*wm.objects[l.object]));
  }
  EXPECT_EQ(&wm.ball, wm.objects[BALL]);
  EXPECT_EQ(&wm.players[0], wm.objects[TEAMMATE_1]);
  // Opponents follow the eleven teammates in the array, so the last one sits at 11 + 10 = 21.
  EXPECT_EQ(&wm.players[21], wm.objects[OPPONENT_11]);
  EXPECT_EQ(TEAMMATE_1, wm.myId);
  EXPECT_EQ(BEFORE_KICK_OFF, wm.playMode);
  EXPECT_FALSE(wm.running);
  EXPECT_TRUE(IsUnknown(wm.objects[wm.myId]->globalPosition));
  // Before any fix the rotations are the identity, so readers get finite vectors.
  const Vector3D v = wm.CameraToField({1, 2, 3});
  EXPECT_FLOAT_EQ(1, v.x);
  EXPECT_FLOAT_EQ(2, v.y);
  EXPECT_FLOAT_EQ(3, v.z);
}

TEST(WorldModelCore, FallStateFollowsTheAccelerationTable) {
  struct Case {
    const char* name;
    Vector3D acceleration;
    int state;
  };
  const Case cases[] = {
      {"standing", {0, 0, 9.81f}, 0},
      {"on the back", {0, 9, 1}, 1},
      {"z at the upright bound", {0, 9, 2}, 0},
      {"face down", {0, -9, 0}, 2},
      {"on the right side", {-9, 0, 0}, 3},
      {"on the left side", {9, 0, 0}, 4},
      {"y is tested first", {-9, -9, 0}, 2},
      {"beam spike", {0, 9, -31}, 0},
      {"no reading", {0, 9, NAN}, 0},
      {"before any reading", UnknownVector3D, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldModelCore wm(nullptr);
    // Starts from a value no row expects, so the rows with state 0 show that the update writes it
    // and does not merely leave it alone.
    wm.fallState = 7;
    wm.body.acceleration = c.acceleration;
    wm.UpdateFallingState();
    EXPECT_EQ(c.state, wm.GetFallState());
  }
}

TEST(WorldModelCore, QueriesOnTheOwnPosition) {
  WorldModelCore wm(nullptr);
  PlaceMe(wm, {0, 0, 0.5f});
  // The four samples fit 2 for x at or above 0 plus 1 for y at or above 0. Zero counts as the
  // upper side: (0, 0) gives 3 and (-1, 0) gives 1.
  EXPECT_EQ(3, wm.FieldAreaIAm());
  PlaceMe(wm, {-1, -1, 0.5f});
  EXPECT_EQ(0, wm.FieldAreaIAm());
  PlaceMe(wm, {-1, 0, 0.5f});
  EXPECT_EQ(1, wm.FieldAreaIAm());
  PlaceMe(wm, {2, -0.1f, 0.5f});
  EXPECT_EQ(2, wm.FieldAreaIAm());

  // x difference first: from (-1, 0) the centre spot is 90 + atan2(-1, 0).
  PlaceMe(wm, {-1, 0, 0.5f});
  EXPECT_NEAR(0, wm.HorizontalAngleFrom(0, 0), 1e-4);
  PlaceMe(wm, {0, 2, 0.5f});
  // Here the differences are 0 in x and 2 in y, so 90 + atan2(0, 2) = 90.
  EXPECT_NEAR(90, wm.HorizontalAngleFrom(0, 0), 1e-4);

  // The first component, 3, is the base of each cost below; being level with the ball adds 2.
  wm.ball.localPolar = {3, 10, -20};
  wm.ball.globalPosition = {1, 0, 0};
  PlaceMe(wm, {0.5f, 0, 0.5f});
  EXPECT_FLOAT_EQ(3, wm.BallHandlingCost());  // behind the ball
  PlaceMe(wm, {1, 0, 0.5f});
  EXPECT_FLOAT_EQ(5, wm.BallHandlingCost());  // level with it
  PlaceMe(wm, UnknownVector3D);
  wm.ball.globalPosition = UnknownVector3D;
  EXPECT_FLOAT_EQ(3, wm.BallHandlingCost());  // inf - inf is no number: nothing added
}

// The console saves the body it reads at once: a field left out would be lost from the
// saved posture.
TEST(WorldModelCore, TheBodyReadAtOnceSavesAsTheBodyItself) {
  WorldModelCore wm(nullptr);
  // Counting up gives each joint value its own number, so a swapped field changes the saved text
  // just as a missing one does.
  float value = 1;
  for (Body::JointInfo& joint : wm.body.joints) {
    for (Body::JointInfo::AxisInfo& axis : joint.axes) {
      axis.angle = value++;
      axis.rate = value++;
      axis.sentRate = value++;
    }
  }
  wm.body.SetGyroRate("torso", {0.1f, 0.2f, 0.3f});
  wm.body.SetAcceleration("torso", {0.4f, 0.5f, 9.8f});
  wm.body.SetForceResistanceInfo("lf", {0.01f, 0.02f, 0.03f}, {1, 2, 22});
  wm.body.SetForceResistanceInfo("rf", {0.04f, 0.05f, 0.06f}, {3, 4, 23});

  const AgentBody now = wm.BodyNow();
  std::ostringstream expected, saved;
  wm.body.SaveAgentState(expected, "stand");
  now.SaveAgentState(saved, "stand");
  EXPECT_EQ(expected.str(), saved.str());
  // Not part of a State block.
  EXPECT_FLOAT_EQ(9.8f, now.acceleration.z);
}

TEST(WorldModelCore, WaitReturnsAtOnceWhileTheLoopIsNotRunning) {
  WorldModelCore wm(nullptr);
  auto waiter = std::async(std::launch::async, [&wm] { wm.WaitForNewSense(); });
  EXPECT_EQ(std::future_status::ready, waiter.wait_for(kGenerous));
}

TEST(WorldModelCore, StopWakesEveryWaiter) {
  WorldModelCore wm(nullptr);
  // No loop thread runs here, so the flag is set by hand. Without it the waits would return at
  // once and the stop would prove nothing.
  wm.running = true;
  const std::uint64_t mark = wm.SenseCount();
  auto first = std::async(std::launch::async, [&wm] { wm.WaitForNewSense(); });
  auto second = std::async(std::launch::async, [&wm] { wm.WaitForNewSense(); });
  // The mark is taken before the stop, so this wait must end whether its thread starts before or
  // after StopSense.
  auto marked = std::async(std::launch::async, [&wm, mark] { wm.WaitForSenseAfter(mark); });
  wm.StopSense();
  EXPECT_EQ(std::future_status::ready, first.wait_for(kGenerous));
  EXPECT_EQ(std::future_status::ready, second.wait_for(kGenerous));
  EXPECT_EQ(std::future_status::ready, marked.wait_for(kGenerous));
  EXPECT_FALSE(wm.running);
}

TEST(WorldModelCore, WaitAfterAMarkSeesAStopThatCameBeforeTheWait) {
  WorldModelCore wm(nullptr);
  const std::uint64_t mark = wm.SenseCount();
  wm.StopSense();
  auto waited = std::async(std::launch::async, [&wm, mark] { wm.WaitForSenseAfter(mark); });
  const bool returned = waited.wait_for(kGenerous) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the stop before the wait was lost";
  // The future from std::async joins its thread when destroyed, so a waiter left blocked would
  // hang the test instead of failing it.
  if (!returned) wm.StopSense();  // a later announcement lets the waiter end, and the test
}

TEST(WorldModelCore, MailboxCanBeDrainedWhileMessagesArrive) {
  WorldModelCore wm(nullptr);
  wm.HandlePerception("(GS (pm PlayOn))");
  constexpr int kMessages = 2000;
  std::atomic<bool> done{false};
  auto reader = std::async(std::launch::async, [&wm, &done] {
    int taken = 0;
    HearMessage heard;
    for (;;) {
      const bool last = done;  // read before the take: a final drain follows the end
      // If the flag were read after a failed take, a message stored between the two steps could be
      // left behind when the reader returns.
      if (wm.GetNextNewHeardMessage(heard)) {
        EXPECT_EQ('m', heard.message[0]);  // never a torn text
        ++taken;
      } else if (last) {
        return taken;
      }
    }
  });
  for (int i = 1; i <= kMessages; ++i) {
    const std::string time = std::to_string(i);
    // For i = 7 this sends "(GS (t 7))(hear 7 10 m7)": game time and hear time advance together,
    // and each text starts with the 'm' the reader checks.
    wm.HandlePerception("(GS (t " + time + "))(hear " + time + " 10 m" + time + ")");
  }
  done = true;
  const int taken = reader.get();
  // How many messages the reader catches depends on thread timing, so only bounds are checked. The
  // final drain makes at least one certain even if the reader starts late.
  EXPECT_GT(taken, 0);
  EXPECT_LE(taken, kMessages);
}
