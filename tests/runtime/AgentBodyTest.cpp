/*
 * Checks the body state that percepts fill in: a new body holds unknown readings beside fixed
 * joint limits, names are turned into joint indices, and setters store a reading and trace it to
 * the log. A joint's rate comes from two successive angles, so the order of the SetJointInfo calls
 * matters. Where log text is checked, a LogCapture is created before the calls it observes.
 */
#include "runtime/AgentBody.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

TEST(AgentBody, ANewBodyIsUnknownWithTheTableLimits) {
  const AgentBody body;
  ASSERT_EQ(22u, body.joints.size());
  for (const Body::JointInfo& info : body.joints) {
    for (Body::JointAxis axis : {Body::FIRST_AXIS, Body::SECOND_AXIS}) {
      EXPECT_TRUE(IsUnknown(info.Axis(axis)));
      EXPECT_TRUE(IsUnknown(info.Rate(axis)));
      EXPECT_TRUE(IsUnknown(info.SentRate(axis)));
    }
    EXPECT_EQ(-360, info.axes[Body::SECOND_AXIS].minAngle);
    EXPECT_EQ(360, info.axes[Body::SECOND_AXIS].maxAngle);
  }
  EXPECT_EQ(-130, body.joints[NaoBot::NAO_RIGHT_THIGH_SHANK].axes[Body::FIRST_AXIS].minAngle);
  EXPECT_EQ(1, body.joints[NaoBot::NAO_RIGHT_THIGH_SHANK].axes[Body::FIRST_AXIS].maxAngle);
  for (const Vector3D& v : {body.acceleration, body.gyroRate, body.leftFootCenter,
                            body.leftFootForce, body.rightFootCenter, body.rightFootForce}) {
    EXPECT_TRUE(IsUnknown(v));
  }
}

TEST(AgentBody, JointNamesLookUpExactlyAndUnknownNamesGiveNoJoint) {
  struct Case {
    const char* name;
    int joint;
    bool logged;
  };
  // Index 22 is one past the last joint, so it doubles as the answer for "no joint" and must not
  // index the joints array. TIME_DELAY is itself a known name with that value, so the log, not the
  // result, tells it from a failed lookup.
  const Case cases[] = {
      {"NAO_HEAD_NECK", 0, false},
      {"NAO_LEFT_ANKLE_FOOT", 21, false},
      {"TIME_DELAY", 22, false},
      {"nao_left_ankle_foot", 22, true},
      {"", 22, true},
      {"hj1", 22, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture per case keeps an earlier case's message out of the comparison.
    LogCapture log({2});
    EXPECT_EQ(c.joint, AgentBody::joint(c.name));
    if (c.logged) {
      EXPECT_EQ(std::string("Joint not found: ") + c.name + "\n", log.Text());
    } else {
      EXPECT_EQ("", log.Text());
    }
  }
}

TEST(AgentBody, ALongUnknownNameIsShownCut) {
  LogCapture log({2});
  EXPECT_EQ(NaoBot::TIME_DELAY, AgentBody::joint(std::string(500, 'x')));
  EXPECT_EQ("Joint not found: " + std::string(80, 'x') + "\n", log.Text());
}

TEST(AgentBody, StaticMapsAreFilledOnceAndSharedByEveryBody) {
  // Copies, not references: comparing them after two bodies are built would reveal entries that a
  // constructor added or changed.
  const NaoBot::JointMap names = AgentBody::jointNameMap;
  const NaoBot::JointMap perceptors = AgentBody::jointPerceptorMap;
  // The 22 joints plus TIME_DELAY, which has a name but no perceptor entry.
  EXPECT_EQ(23u, names.size());
  EXPECT_EQ(NaoBot::TIME_DELAY, names.at("TIME_DELAY"));
  EXPECT_EQ(22u, perceptors.size());
  const AgentBody first;
  const AgentBody second;
  EXPECT_EQ(names, AgentBody::jointNameMap);
  EXPECT_EQ(perceptors, AgentBody::jointPerceptorMap);
}

TEST(AgentBody, JointPerceptsAddressTheirJointAndAxis) {
  AgentBody body;
  LogCapture log({2, 4});
  body.SetJointInfo("hj1", 0.02f, Body::FIRST_AXIS, 10);
  body.SetJointInfo("hj1", 0.02f, Body::FIRST_AXIS, 20);
  body.SetJointInfo("hj2", 0.02f, Body::SECOND_AXIS, -5);
  EXPECT_EQ(20, body.joints[NaoBot::NAO_NECK_TORSO].Axis(Body::FIRST_AXIS));
  // From 10 to 20 degrees in 0.02 s is 500 degrees per second, which is 8.7266 in radians per
  // second.
  EXPECT_NEAR(8.7266, body.joints[NaoBot::NAO_NECK_TORSO].Rate(Body::FIRST_AXIS), 1e-4);
  EXPECT_EQ(-5, body.joints[NaoBot::NAO_HEAD_NECK].Axis(Body::SECOND_AXIS));
  EXPECT_TRUE(IsUnknown(body.joints[NaoBot::NAO_HEAD_NECK].Axis(Body::FIRST_AXIS)));
  EXPECT_TRUE(log.Contains("NAO_NECK_TORSO (0 20)\n"));
  EXPECT_TRUE(log.Contains("NAO_HEAD_NECK (1 -5)\n"));

  const AgentBody before = body;
  body.SetJointInfo("HJ1", 0.02f, Body::FIRST_AXIS, 99);
  EXPECT_TRUE(log.Contains("Unknown joint percept received: HJ1\n"));
  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
    // Most joints are still unknown here, so this relies on the unknown value being equal to
    // itself, which NaN would not be.
    EXPECT_EQ(before.joints[j].Axis(Body::FIRST_AXIS), body.joints[j].Axis(Body::FIRST_AXIS));
  }
}

TEST(AgentBody, OnlyLfSetsTheLeftFoot) {
  struct Case {
    const char* name;
    bool left;
  };
  // The match is exact and everything else falls to the right foot, even "LF" and the empty name.
  const Case cases[] = {{"lf", true}, {"rf", false}, {"LF", false}, {"", false}};
  const Vector3D center(0.01f, 0.02f, -0.02f);
  const Vector3D force(1, 2, 22.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new body per case, so that the foot not addressed is still unknown.
    AgentBody body;
    body.SetForceResistanceInfo(c.name, center, force);
    const Vector3D& setCenter = c.left ? body.leftFootCenter : body.rightFootCenter;
    const Vector3D& setForce = c.left ? body.leftFootForce : body.rightFootForce;
    const Vector3D& otherForce = c.left ? body.rightFootForce : body.leftFootForce;
    EXPECT_EQ(center.z, setCenter.z);
    EXPECT_EQ(force.z, setForce.z);
    EXPECT_TRUE(IsUnknown(otherForce));
  }
}

TEST(AgentBody, SensorSettersStoreTheVectorAndTraceIt) {
  AgentBody body;
  LogCapture log({4});
  body.SetGyroRate("torso", {1.5f, -2, 0.25f});
  body.SetAcceleration("torso", {0, 0, 9.81f});
  body.SetForceResistanceInfo("lf", {0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(-2, body.gyroRate.y);
  // The f suffix is needed: the double 9.81 differs from the float that was passed in.
  EXPECT_EQ(9.81f, body.acceleration.z);
  // The whole text is compared, so the lines must come in the order of the three calls above.
  EXPECT_EQ(
      "Gyro torso: xyz( 1.5, -2, 0.25 )\n"
      "Acceleration of torso: xyz( 0, 0, 9.81 )\n"
      "FRP lf: center->xyz( 0, 0, 0 ) force->xyz( 1, 2, 3 )\n",
      log.Text());
}
