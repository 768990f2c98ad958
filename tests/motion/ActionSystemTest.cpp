/*
 * Checks how action names are tied to ids and ids to slots, and how joint speeds become text
 * commands. The tests call FakeActionSystem and then read typeTable, actionIds and commands
 * directly, so a call's effect is compared with the stored state. Actions are loaded before slots
 * are bound, since binding looks up the name's id and grows the table to the number of loaded
 * actions.
 */
#include "motion/ActionSystem.h"

#include "support/FakeActionSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A system that loaded three actions, "first" to "third", with ids 0 to 2.
class LoadedSystem : public ::testing::Test {
 protected:
  LoadedSystem() : system("fake", std::make_shared<CallJournal>()) {
    system.AddActionName("first", 0);
    system.AddActionName("second", 1);
    system.AddActionName("third", 2);
  }
  FakeActionSystem system;
};

TEST_F(LoadedSystem, BindingGrowsTheTableWithTheFirstActionAndSetsTheSlot) {
  ASSERT_TRUE(system.typeTable.empty());
  // The empty table grows to three entries, one for each loaded action, filled with id 0; then
  // slot 1 gets the id of "second", which is 1.
  system.SetActionType("second", 1);
  EXPECT_EQ((std::vector<int>{0, 1, 0}), system.typeTable);

  // Never bound slots name the first loaded action; the table does not shrink.
  system.typeTable.resize(5, 2);
  // The table is {0, 1, 0, 2, 2} here. Only slot 0 may change, to id 2, and the length stays 5
  // although three actions are loaded.
  system.SetActionType("third", 0);
  EXPECT_EQ((std::vector<int>{2, 1, 0, 2, 2}), system.typeTable);
}

TEST_F(LoadedSystem, BindingToAnInvalidSlotOrUnknownNameChangesNothing) {
  // A valid binding first brings the table to three entries, so slot 3 is the first one past the
  // end and a refused call has entries it could spoil.
  system.SetActionType("first", 0);
  const std::vector<int> before = system.typeTable;
  struct Case { const char* name; const char* action; int slot; const char* line; };
  const Case cases[] = {
      {"slot past the end", "second", 3, "Invalid act type requested!"},
      {"negative slot", "second", -1, "Invalid act type requested!"},
      {"unknown name", "fourth", 1, "Action not found: fourth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({2});
    system.SetActionType(c.action, c.slot);
    EXPECT_EQ(std::vector<std::string>{c.line}, log.Lines());
    EXPECT_EQ(before, system.typeTable);
  }
}

TEST_F(LoadedSystem, LookUpGivesTheLowestSlotBoundToTheName) {
  system.SetActionType("third", 2);
  system.SetActionType("third", 1);
  // The table is now {0, 2, 2}: id 2 stands in slots 1 and 2, and id 1 in none.
  EXPECT_EQ(1, system.ActionType("third"));
  EXPECT_EQ(0, system.ActionType("first"));   // unbound slot 0 holds the first action
  EXPECT_EQ(-1, system.ActionType("second"));  // loaded but bound to no slot
  EXPECT_EQ(-1, system.ActionType("fourth"));  // not loaded
}

TEST_F(LoadedSystem, LoadingANameTwiceThrowsAndKeepsTheFirstId) {
  try {
    // Id 7 differs from the stored 1, so an overwrite would show.
    system.AddActionName("second", 7);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ("Trying to insert action \"second\" twice in action name to id map.", e.what());
  }
  EXPECT_EQ(1, system.actionIds.at("second"));
  EXPECT_EQ(3u, system.actionIds.size());
}

TEST(ActionSystemJointVelocity, WritesOneCommandPerCallInTheDefaultNumberFormat) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int joint;
    // The hinges here take one value: v2 is left out of the command, and a value other than 0, NaN
    // included, draws a warning.
    float v1, v2;
    const char* text;
    const char* line;  // the level-2 line, or "" for none
  };
  // The default stream format keeps six significant digits and turns to an exponent below 0.0001,
  // hence -1.23457 and 1.25e-05.
  const Case cases[] = {
      {"hinge", 0, 0.25f, 0.0f, "(he2 0.25)", ""},
      {"whole number", 1, 4.0f, 0.0f, "(he1 4)", ""},
      {"tiny number", 21, 0.0000125f, 0.0f, "(lle6 1.25e-05)", ""},
      {"six significant digits", 2, -1.2345678f, 0.0f, "(rae1 -1.23457)", ""},
      {"hinge with second value", 1, 1.0f, 2.0f, "(he1 1)", "The joint he1 needs only 1 parameter!"},
      {"hinge with NaN second value", 1, 1.0f, nan, "(he1 1)", "The joint he1 needs only 1 parameter!"},
      {"infinite velocity", 3, inf, 0.0f, "(rae2 0)", "Joint velocity inf for rae2 is not finite; sending 0"},
      {"NaN velocity", 3, nan, 0.0f, "(rae2 0)", "Joint velocity nan for rae2 is not finite; sending 0"},
      {"joint past the table", 22, 1.0f, 0.0f, "", "Joint velocity for invalid joint 22 refused"},
      {"negative joint", -1, 1.0f, 0.0f, "", "Joint velocity for invalid joint -1 refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeActionSystem system("fake", std::make_shared<CallJournal>());
    LogCapture log({2});
    system.SetJointVelocity(static_cast<NaoBot::Joint>(c.joint), c.v1, c.v2);
    EXPECT_EQ(c.text, system.commands.str());
    const std::vector<std::string> expected =
        *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
    EXPECT_EQ(expected, log.Lines());
  }
}

TEST(ActionSystemJointVelocity, CommandsFollowOneAnotherWithoutSeparator) {
  FakeActionSystem system("fake", std::make_shared<CallJournal>());
  system.SetJointVelocity(static_cast<NaoBot::Joint>(0), 0.5f, 0.0f);
  system.SetJointVelocity(static_cast<NaoBot::Joint>(1), -1.0f, 0.0f);
  EXPECT_EQ("(he2 0.5)(he1 -1)", system.commands.str());
}

}  // namespace
