/*
 * Drives a simulated robot body by hand, one call per perception, to pin down the timing and text
 * that agent tests can build on. Each call hands over the agent's messages and returns the next
 * perception as text, which the tests search for joint angles and other items. State carries over
 * from call to call, so the order of calls is part of each check.
 */
#include "support/JointPlant.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The reported angle of joint `perceptor` in a perception, or a huge value when absent.
double Reported(const std::string& perception, const std::string& perceptor) {
  const std::string key = "(HJ (n " + perceptor + ") (ax ";
  const std::size_t at = perception.find(key);
  // The huge value makes a missing joint fail the angle checks, where 0 would pass for a joint at
  // rest.
  if (at == std::string::npos) return 1e9;
  return std::stod(perception.substr(at + key.size()));
}

TEST(JointPlant, AVelocityShowsTwoPerceptionsAfterThePerceptionItAnswersAndPersists) {
  JointPlant plant;
  const std::string p0 = *plant.NextPerception({});
  // The reply to perception 0 arrives with the request for perception 1.
  const std::string p1 = *plant.NextPerception({"(he1 1)(syn)"});
  const std::string p2 = *plant.NextPerception({"(syn)"});
  const std::string p3 = *plant.NextPerception({});
  EXPECT_EQ(0.0, Reported(p0, "hj1"));
  EXPECT_EQ(0.0, Reported(p1, "hj1"));
  // 1 rad/s for 20 ms, in degrees; then once more, as velocities hold.
  EXPECT_NEAR(1.15, Reported(p2, "hj1"), 0.006);
  // Two steps of 0.02 rad make 0.04 rad, or 2.292 degrees; the tolerance leaves room for rounding
  // to two decimals.
  EXPECT_NEAR(2.29, Reported(p3, "hj1"), 0.006);
  EXPECT_NE(std::string::npos, p1.find("(time (now 10.02))"));
}

TEST(JointPlant, AnglesStopAtTheirLimitsAndScriptedItemsAppear) {
  JointPlant plant;
  plant.SetLimits(8, -5, 5);
  plant.SetAcc(0, 9.5, 0);
  plant.SetSeen("B", 1.5, -10, -30);
  plant.SetVisionEvery(1);
  // Unlimited, -50 rad/s for 20 ms would turn the joint by -57.3 degrees, far past -5.
  plant.NextPerception({"(rle3 -50)"});
  const std::string p = *plant.NextPerception({});
  EXPECT_EQ(-5.0, Reported(p, "rlj3"));
  EXPECT_NE(std::string::npos, p.find("(ACC (n torso) (a 0.00 9.50 0.00))"));
  EXPECT_NE(std::string::npos, p.find("(See (B (pol 1.50 -10.00 -30.00)))"));
}

TEST(JointPlant, ARuleRunsEveryCycleAndTheLimitEndsTheScript) {
  JointPlant plant;
  plant.SetRule([](JointPlant::State& s) {
    // Cycles count from 0, so the third call is the first to show the change.
    if (s.cycle == 2) s.acc = {-9.0, 0, 0};
  });
  EXPECT_NE(std::string::npos, plant.NextPerception({}, 3)->find("(a 0.00 0.00 9.81)"));
  EXPECT_NE(std::string::npos, plant.NextPerception({}, 3)->find("(a 0.00 0.00 9.81)"));
  EXPECT_NE(std::string::npos, plant.NextPerception({}, 3)->find("(a -9.00 0.00 0.00)"));
  EXPECT_FALSE(plant.NextPerception({}, 3).has_value());
}

TEST(JointPlant, AHeldPlantSendsNoMoreThanItsCountUntilReleased) {
  JointPlant plant;
  plant.HoldAt(1);
  ASSERT_TRUE(plant.NextPerception({}).has_value());
  // The server's thread waits at the hold until the test frees the plant.
  std::thread server([&plant] { plant.NextPerception({}); });
  // Holds whether or not the thread has reached the hold yet, so no sleep is needed.
  EXPECT_EQ(1u, plant.Cycles());
  plant.Release();
  server.join();
  EXPECT_EQ(2u, plant.Cycles());
}

TEST(JointPlant, OnlyKnownEffectorsWithNumbersAreRead) {
  const auto v = JointPlant::ParseVelocities("(beam 1 2 3)(he2 0.5)(xx 1)(lle6 -2.25)(rae1 nan)(say hi)(syn)");
  ASSERT_EQ(2u, v.size());
  EXPECT_EQ(0, v[0].first);
  EXPECT_EQ(0.5, v[0].second);
  EXPECT_EQ(21, v[1].first);
  EXPECT_EQ(-2.25, v[1].second);
}

}  // namespace
