/*
 * Checks the mapping from a body part and a joint number to a joint of the robot. Numbers start at
 * 1 within each part and run up to HighestJointNumber; whatever lies outside gives TIME_DELAY,
 * which stands for no joint. BaseAgent offers the same mapping under its own names and must agree
 * with it.
 */
#include "runtime/console/JointSelection.h"

#include "runtime/agent/BaseAgent.h"

#include <gtest/gtest.h>

using JointSelection::GetJoint;
using JointSelection::Part;

TEST(JointSelection, EachPartNumbersItsOwnJointsFromOne) {
  struct Case {
    Part part;
    int highest;
    NaoBot::Joint first;
    NaoBot::Joint last;
  };
  const Case cases[] = {
      {JointSelection::NECK, 2, NaoBot::NAO_HEAD_NECK, NaoBot::NAO_NECK_TORSO},
      {JointSelection::LEFT_HAND, 4, NaoBot::NAO_LEFT_TORSO_SHOULDER, NaoBot::NAO_LEFT_ELBOW_LARM},
      {JointSelection::RIGHT_HAND, 4, NaoBot::NAO_RIGHT_TORSO_SHOULDER,
       NaoBot::NAO_RIGHT_ELBOW_LARM},
      {JointSelection::LEFT_LEG, 6, NaoBot::NAO_LEFT_TORSO_HIP1, NaoBot::NAO_LEFT_ANKLE_FOOT},
      {JointSelection::RIGHT_LEG, 6, NaoBot::NAO_RIGHT_TORSO_HIP1, NaoBot::NAO_RIGHT_ANKLE_FOOT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(c.highest, JointSelection::HighestJointNumber(c.part));
    EXPECT_EQ(c.first, GetJoint(c.part, 1));
    // The highest number must still name a joint of the part, so a loop from 1 up to and including
    // it stays in range.
    EXPECT_EQ(c.last, GetJoint(c.part, c.highest));
  }
}

TEST(JointSelection, NumbersOutsideThePartAndValuesThatAreNoPartGiveNoJoint) {
  struct Case {
    int part;
    int number;
  };
  // 5 on a hand or 3 on the neck would name a joint of another part; 7 on the left
  // leg would name no joint at all.
  const Case cases[] = {{0, 3}, {1, 5}, {2, 0}, {3, 7}, {4, -1}, {5, 1}, {-1, 1}, {1000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.part << "/" << c.number);
    EXPECT_EQ(NaoBot::TIME_DELAY, GetJoint(static_cast<Part>(c.part), c.number));
  }
  // With 0 as the highest number, a value that is no part has no number that could be chosen.
  EXPECT_EQ(0, JointSelection::HighestJointNumber(static_cast<Part>(5)));
}

TEST(JointSelection, TheAgentBaseGivesTheSameMapping) {
  EXPECT_EQ(NaoBot::NAO_LEFT_ELBOW_LARM, BaseAgent::GetJoint(BaseAgent::LEFT_HAND, 4));
  EXPECT_EQ(NaoBot::NAO_RIGHT_ANKLE_FOOT, BaseAgent::GetJoint(BaseAgent::RIGHT_LEG, 6));
  EXPECT_EQ(NaoBot::TIME_DELAY, BaseAgent::GetJoint(static_cast<BaseAgent::Part>(5), 1));
}
