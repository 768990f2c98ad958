/*
 * Checks how postures get their numbers and how names and numbers are turned into each other. Each
 * State block read by LoadState adds a body at the next number, and later lookups by name or
 * number refer to that order.
 */
#include "motion/AgentBodyStates.h"

#include "runtime/logging/Exception.h"
#include "runtime/link/ParseTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void LoadStates(AgentBodyStates& states, const std::string& text) {
  ParseTree tree;
  unsigned position = 0;
  tree.Parse(text, position);
  for (const ParseTree::Item& item : tree.items) states.LoadState(item.second.get());
}

}  // namespace

TEST(AgentBodyStates, RepeatedNameResolvesToTheNewerPostureAndKeepsBoth) {
  AgentBodyStates states;
  // The middle block has no name and is stored as "none". The second Sit takes over the name, so
  // the lookup gives 2, while number 0 keeps its own angles and still prints as Sit.
  LoadStates(states, "(State (name Sit) (NAO_HEAD_NECK (axis1 5))) (State (NAO_HEAD_NECK (axis1 7)))"
                     " (State (name Sit) (NAO_HEAD_NECK (axis1 9)))");
  ASSERT_EQ(3u, states.bodies.size());
  EXPECT_EQ(2, states.GetStateNumber("Sit"));
  EXPECT_EQ(1, states.GetStateNumber("none"));
  EXPECT_FLOAT_EQ(5, states.bodies[0].joints[NaoBot::NAO_HEAD_NECK].Axis(Body::FIRST_AXIS));
  EXPECT_FLOAT_EQ(9, states.bodies[2].joints[NaoBot::NAO_HEAD_NECK].Axis(Body::FIRST_AXIS));
  // Joints a block leaves out stay unknown.
  EXPECT_TRUE(IsUnknown(states.bodies[2].joints[NaoBot::NAO_NECK_TORSO].Axis(Body::FIRST_AXIS)));
  EXPECT_EQ("Sit", states.StateName(0));
  EXPECT_EQ("none", states.StateName(1));
}

TEST(AgentBodyStates, UnknownNameThrowsAndNumbersWithoutPosturePrintAsThemselves) {
  AgentBodyStates states;
  LoadStates(states, "(State (name Sit))");
  try {
    states.GetStateNumber("Stand");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ("State not found: Stand", e.what());
  }
  // One posture is loaded, so only number 0 has a name.
  EXPECT_EQ("-1", states.StateName(-1));
  EXPECT_EQ("4", states.StateName(4));
}
