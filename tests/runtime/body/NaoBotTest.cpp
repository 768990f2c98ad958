/*
 * Checks the static tables of the 22-joint robot against a separate copy of the joint table
 * written out here. The fill functions turn those tables into two name maps and a vector of joint
 * records, and each row is compared with all of them by joint number. Two further tests fix what
 * filling does to containers already in use: a map with an entry is left alone, while a vector is
 * resized and keeps part of its content. A change to the robot's joints has to be made in both
 * tables.
 */
#include "runtime/body/NaoBot.h"

#include "runtime/body/AgentBody.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct JointRow {
  int number;
  const char* name;
  const char* effector;
  const char* perceptor;
  float minAngle;
  float maxAngle;
};

// The robot's joint table as the server and our motion files know it.
const JointRow kJoints[] = {
    {0, "NAO_HEAD_NECK", "he2", "hj2", -45, 45},
    {1, "NAO_NECK_TORSO", "he1", "hj1", -120, 120},
    {2, "NAO_RIGHT_TORSO_SHOULDER", "rae1", "raj1", -120, 120},
    {3, "NAO_RIGHT_SHOULDER_UARM", "rae2", "raj2", -95, 1},
    {4, "NAO_RIGHT_UARM_ELBOW", "rae3", "raj3", -120, 120},
    {5, "NAO_RIGHT_ELBOW_LARM", "rae4", "raj4", -1, 90},
    {6, "NAO_RIGHT_TORSO_HIP1", "rle1", "rlj1", -90, 1},
    {7, "NAO_RIGHT_HIP1_HIP2", "rle2", "rlj2", -45, 25},
    {8, "NAO_RIGHT_HIP2_THIGH", "rle3", "rlj3", -25, 100},
    {9, "NAO_RIGHT_THIGH_SHANK", "rle4", "rlj4", -130, 1},
    {10, "NAO_RIGHT_SHANK_ANKLE", "rle5", "rlj5", -45, 75},
    {11, "NAO_RIGHT_ANKLE_FOOT", "rle6", "rlj6", -25, 45},
    {12, "NAO_LEFT_TORSO_SHOULDER", "lae1", "laj1", -120, 120},
    {13, "NAO_LEFT_SHOULDER_UARM", "lae2", "laj2", -1, 95},
    {14, "NAO_LEFT_UARM_ELBOW", "lae3", "laj3", -120, 120},
    {15, "NAO_LEFT_ELBOW_LARM", "lae4", "laj4", -90, 1},
    {16, "NAO_LEFT_TORSO_HIP1", "lle1", "llj1", -90, 1},
    {17, "NAO_LEFT_HIP1_HIP2", "lle2", "llj2", -25, 45},
    {18, "NAO_LEFT_HIP2_THIGH", "lle3", "llj3", -25, 100},
    {19, "NAO_LEFT_THIGH_SHANK", "lle4", "llj4", -130, 1},
    {20, "NAO_LEFT_SHANK_ANKLE", "lle5", "llj5", -45, 75},
    {21, "NAO_LEFT_ANKLE_FOOT", "lle6", "llj6", -45, 25},
};

}  // namespace

TEST(NaoBot, TablesMapsAndLimitsAgreeWithTheJointTable) {
  ASSERT_EQ(22, NaoBot::JOINT_COUNT);
  ASSERT_EQ(22u, std::size(kJoints));
  // The maps must start empty, because the fill functions do nothing to a map that holds an entry.
  NaoBot::JointMap names;
  NaoBot::JointMap perceptors;
  NaoBot::FillJointNameMap(names);
  NaoBot::FillJointPerceptorMap(perceptors);
  std::vector<Body::JointInfo> joints;
  NaoBot::FillJointInfos(joints);
  ASSERT_EQ(22u, joints.size());
  EXPECT_EQ(22u, names.size());
  EXPECT_EQ(22u, perceptors.size());

  for (const JointRow& row : kJoints) {
    SCOPED_TRACE(row.name);
    const int j = row.number;
    EXPECT_STREQ(row.name, NaoBot::JointName[j]);
    EXPECT_STREQ(row.effector, NaoBot::JointEffector[j]);
    EXPECT_EQ(NaoBot::HINGE, NaoBot::JointType[j]);
    // Using at() throws for a missing name and fails the test, where operator[] would quietly add
    // an entry with number 0.
    EXPECT_EQ(j, names.at(row.name));
    EXPECT_EQ(j, perceptors.at(row.perceptor));
    EXPECT_EQ(row.minAngle, joints[j].axes[Body::FIRST_AXIS].minAngle);
    EXPECT_EQ(row.maxAngle, joints[j].axes[Body::FIRST_AXIS].maxAngle);
    EXPECT_EQ(-360, joints[j].axes[Body::SECOND_AXIS].minAngle);
    EXPECT_EQ(360, joints[j].axes[Body::SECOND_AXIS].maxAngle);
  }
  // The neck is the one place where the joint order and the perceptor numbers cross, so it is
  // spelled out again.
  EXPECT_EQ(NaoBot::NAO_NECK_TORSO, perceptors.at("hj1"));
  EXPECT_EQ(NaoBot::NAO_HEAD_NECK, perceptors.at("hj2"));
  // TIME_DELAY comes right after the last joint and so equals the joint count. It is no valid
  // index into the joint records.
  EXPECT_EQ(22, NaoBot::TIME_DELAY);
}

TEST(NaoBot, FillingLeavesAMapThatAlreadyHoldsAnEntryAlone) {
  NaoBot::JointMap names{{"unrelated", NaoBot::NAO_HEAD_NECK}};
  NaoBot::JointMap perceptors{{"unrelated", NaoBot::NAO_HEAD_NECK}};
  NaoBot::FillJointNameMap(names);
  NaoBot::FillJointPerceptorMap(perceptors);
  // The size of 1 shows that no joint was added next to the unrelated entry.
  EXPECT_EQ(1u, names.size());
  EXPECT_EQ(1u, perceptors.size());
}

TEST(NaoBot, FillJointInfosResizesToTwentyTwoAndKeepsMeasuredValues) {
  Body::JointInfo measured;
  // The values stand for angle, sent rate, measured rate, lower limit and upper limit, in that
  // order, as the checks below confirm.
  measured.axes[Body::FIRST_AXIS] = {12, 3, 0.5f, -1, 1};
  measured.axes[Body::SECOND_AXIS] = {-7, 4, 0.25f, -10, 10};

  // Three records exist beforehand, so index 2 is the last one kept and index 3 the first one
  // added.
  std::vector<Body::JointInfo> shorter(3, measured);
  NaoBot::FillJointInfos(shorter);
  ASSERT_EQ(22u, shorter.size());
  // Kept: angles, rates and the second axis's limits. Reset: the first axis's limits.
  EXPECT_EQ(12, shorter[2].Axis(Body::FIRST_AXIS));
  EXPECT_EQ(0.5f, shorter[2].Rate(Body::FIRST_AXIS));
  EXPECT_EQ(3, shorter[2].SentRate(Body::FIRST_AXIS));
  EXPECT_EQ(-7, shorter[2].Axis(Body::SECOND_AXIS));
  EXPECT_EQ(-10, shorter[2].axes[Body::SECOND_AXIS].minAngle);
  EXPECT_EQ(-120, shorter[2].axes[Body::FIRST_AXIS].minAngle);
  // Added records are unknown.
  EXPECT_TRUE(IsUnknown(shorter[3].Axis(Body::FIRST_AXIS)));
  EXPECT_TRUE(IsUnknown(shorter[3].Rate(Body::SECOND_AXIS)));
  EXPECT_EQ(-95, shorter[3].axes[Body::FIRST_AXIS].minAngle);
  EXPECT_EQ(360, shorter[3].axes[Body::SECOND_AXIS].maxAngle);

  // The vector is cut from 30 to 22 records. The last one kept, number 21, has its angle of 12
  // still and takes its upper limit of 25 from the table.
  std::vector<Body::JointInfo> longer(30, measured);
  NaoBot::FillJointInfos(longer);
  ASSERT_EQ(22u, longer.size());
  EXPECT_EQ(25, longer[21].axes[Body::FIRST_AXIS].maxAngle);
  EXPECT_EQ(12, longer[21].Axis(Body::FIRST_AXIS));
}
