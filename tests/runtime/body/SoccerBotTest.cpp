/*
 * Checks the tables and name maps of the 14-joint robot against a joint table written out here,
 * row by row in joint order. It also checks that filling leaves a map alone once it holds an
 * entry.
 */
#include "runtime/body/SoccerBot.h"

#include <gtest/gtest.h>

TEST(SoccerBot, TablesAndMapsAgreeWithItsJointTable) {
  struct Row {
    const char* name;
    const char* effector;
    const char* perceptor;
    int type;
  };
  // Rows of type 0 have two numbers in their effector and perceptor names, as in rae1_2; rows of
  // type 1 have one.
  const Row rows[] = {
      {"RIGHT_ARM_BASE", "rae1_2", "raj1_2", 0}, {"RIGHT_ARM_TOP", "rae3", "raj3", 1},
      {"RIGHT_ARM_MIDDLE", "rae4", "raj4", 1},   {"RIGHT_LEG_BASE", "rle1", "rlj1", 1},
      {"RIGHT_LEG_TOP", "rle2_3", "rlj2_3", 0},  {"RIGHT_LEG_MIDDLE", "rle4", "rlj4", 1},
      {"RIGHT_LEG_FOOT", "rle5_6", "rlj5_6", 0}, {"LEFT_ARM_BASE", "lae1_2", "laj1_2", 0},
      {"LEFT_ARM_TOP", "lae3", "laj3", 1},       {"LEFT_ARM_MIDDLE", "lae4", "laj4", 1},
      {"LEFT_LEG_BASE", "lle1", "llj1", 1},      {"LEFT_LEG_TOP", "lle2_3", "llj2_3", 0},
      {"LEFT_LEG_MIDDLE", "lle4", "llj4", 1},    {"LEFT_LEG_FOOT", "lle5_6", "llj5_6", 0},
  };
  // The sizes must agree before the loop, which indexes the rows by joint number.
  ASSERT_EQ(static_cast<std::size_t>(SoccerBot::JOINT_COUNT), std::size(rows));
  SoccerBot::JointMap names;
  SoccerBot::JointMap perceptors;
  SoccerBot::FillJointNameMap(names);
  SoccerBot::FillJointPerceptorMap(perceptors);
  EXPECT_EQ(14u, names.size());
  EXPECT_EQ(14u, perceptors.size());
  for (int j = 0; j < SoccerBot::JOINT_COUNT; ++j) {
    SCOPED_TRACE(rows[j].name);
    EXPECT_STREQ(rows[j].name, SoccerBot::JointName[j]);
    EXPECT_STREQ(rows[j].effector, SoccerBot::JointEffector[j]);
    EXPECT_EQ(rows[j].type, SoccerBot::JointType[j]);
    EXPECT_EQ(j, names.at(rows[j].name));
    EXPECT_EQ(j, perceptors.at(rows[j].perceptor));
  }

  // One entry is enough to make the fill a no-op, so the size stays 1 and does not grow to 15.
  SoccerBot::JointMap held{{"x", SoccerBot::LEFT_LEG_FOOT}};
  SoccerBot::FillJointNameMap(held);
  EXPECT_EQ(1u, held.size());
}
