/*
 * Checks how an Action is read from motion text and how it then steps through its postures. Text
 * is parsed into a tree, LoadAction turns the tree into one list of entries per phase, and posture
 * names become numbers through AgentBodyStates, so the postures have to be loaded first. The walk
 * tests drive NextState and ChangeState in turn and compare the posture numbers; the loading tests
 * read the phase lists, flags and log lines.
 */
#include "motion/Action.h"

#include "motion/AgentBodyStates.h"
#include "runtime/logging/Exception.h"
#include "runtime/link/ParseTree.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ParseTree ParseText(const std::string& text) {
  ParseTree tree;
  unsigned position = 0;
  tree.Parse(text, position);
  return tree;
}

// Postures P1, P2, P3 with numbers 0, 1, 2.
struct Postures {
  Postures() {
    // LoadState numbers postures in the order they come, so the order of the names here decides
    // the numbers in the expected walks.
    const ParseTree tree = ParseText("(State (name P1)) (State (name P2)) (State (name P3))");
    for (const ParseTree::Item& item : tree.items) states.LoadState(item.second.get());
  }
  AgentBodyStates states;
};

// Reads the list under the text's single top-level Action item.
Action LoadActionText(const std::string& text, const AgentBodyStates& states) {
  // The tree owns the item that LoadAction reads through a raw pointer, so it must live until the
  // call returns.
  const ParseTree tree = ParseText(text);
  Action action;
  action.LoadAction(tree.items.at(0).second.get(), states);
  return action;
}

// The postures the walk visits: the first entry, then each NextState as ChangeState
// moves there. The stop is requested once `stopAfter` postures were visited.
std::vector<int> Walk(Action& action, std::size_t stopAfter, std::size_t limit = 12) {
  // The first posture counts as visited before any step. The limit is needed because a continuous
  // action that is not stopped has no end.
  std::vector<int> visited{action.CurrentState()};
  while (visited.size() < limit) {
    // The size grows by one each round, so this holds at most once; a stopAfter of 99 lies above
    // the limit and means no stop. The request comes before NextState so that it already counts
    // for the next step.
    if (visited.size() == stopAfter) action.stopRequested = true;
    // NextState only looks ahead and gives -1 at the end; ChangeState does the move, and both must
    // agree on the posture.
    const int next = action.NextState();
    if (next == -1) break;
    action.ChangeState();
    EXPECT_EQ(next, action.CurrentState());
    visited.push_back(next);
  }
  return visited;
}

const char* const LOOPING =
    "(Action (name A1) (Init (state (name P1))) (Acting (state (name P2)) (state (name P3)))"
    " (Finish (state (name P1))))";

}  // namespace

TEST(Action, WalkLoopsTheActingListUntilAStopThenPlaysTheFinishList) {
  Postures p;
  struct Case {
    const char* name;
    const char* text;
    std::size_t stopAfter;
    std::vector<int> walk;
  };
  // A stop does not cut the Acting list short. In the second case it comes after 0, 1, 2, 1; the
  // walk still plays 2, the end of the list, and then 0 from Finish.
  const Case cases[] = {
      {"continuous, never stopped", LOOPING, 99, {0, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}},
      {"continuous, stopped in the loop", LOOPING, 4, {0, 1, 2, 1, 2, 0}},
      {"run once",
       "(Action (name A1) (Init (Type runonce) (state (name P1))) (Acting (state (name P2))"
       " (state (name P3))) (Finish (state (name P1))))",
       99,
       {0, 1, 2, 0}},
      {"no Init list starts in Acting",
       "(Action (name A) (Acting (state (name P3)) (state (name P1))) (Acting (Type runonce)))",
       99,
       {2, 0}},
      {"no Finish list ends with the loop",
       "(Action (name A) (Acting (state (name P2)) (state (name P3))))", 3, {1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Action action = LoadActionText(c.text, p.states);
    EXPECT_EQ(c.walk, Walk(action, c.stopAfter));
    // A walk of 12 postures was cut off by the limit, so only a shorter one has really ended.
    if (c.walk.size() < 12) {
      // An ended walk stays ended.
      EXPECT_FALSE(action.ChangeState());
      EXPECT_EQ(-1, action.NextState());
    }
  }
}

TEST(Action, HoldFirstKeepsThePositionForOneChangeAndResetClearsTheWalk) {
  Postures p;
  Action action = LoadActionText(LOOPING, p.states);
  action.holdFirst = true;
  // The held change reports success and uses up the flag but stays on P1; the next change moves on
  // to P2, the first Acting entry.
  EXPECT_TRUE(action.ChangeState());
  EXPECT_EQ(0, action.CurrentState());
  EXPECT_FALSE(action.holdFirst);
  action.ChangeState();
  EXPECT_EQ(1, action.CurrentState());

  // The phase is ACTING by now, so Reset has to put back the phase as well as both flags.
  action.stopRequested = true;
  action.holdFirst = true;
  action.Reset();
  EXPECT_EQ(Action::INIT, action.phase);
  EXPECT_EQ(0u, action.stateIndex);
  EXPECT_FALSE(action.stopRequested);
  EXPECT_FALSE(action.holdFirst);
}

TEST(Action, TypeIsReadInAnyPhaseListAndOnlyLowerCaseRunonceRunsOnce) {
  Postures p;
  struct Case {
    const char* name;
    const char* text;
    int continuous;
  };
  // An action is continuous unless a Type item says otherwise, and a later item overrides an
  // earlier one: runonce sets 0, then loop sets 1 again.
  const Case cases[] = {
      {"in Finish", "(Action (name A) (Acting (state (name P1))) (Finish (Type runonce)))", 0},
      {"upper case", "(Action (name A) (Acting (Type RUNONCE) (state (name P1))))", 1},
      {"last one decides",
       "(Action (name A) (Init (Type runonce)) (Acting (Type loop) (state (name P1))))", 1},
      {"outside the lists", "(Action (name A) (Type runonce) (Acting (state (name P1))))", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.continuous, LoadActionText(c.text, p.states).continuous);
  }
}

TEST(Action, FirstStateEntryIsAlwaysAStarterAndEveryStarterItemIsTraced) {
  Postures p;
  LogCapture log({6});
  const Action action = LoadActionText(
      "(Action (name A) (Acting (state (name P1) (starter false)) (state (name P2))"
      " (state (starter true) (name P3))))",
      p.states);
  const std::vector<Action::State>& acting = action.phases[Action::ACTING];
  ASSERT_EQ(3u, acting.size());
  EXPECT_TRUE(acting[0].starter);
  EXPECT_FALSE(acting[1].starter);
  EXPECT_TRUE(acting[2].starter);
  EXPECT_EQ(2, acting[2].state);
  // Without an Init list the action starts in ACTING right after loading.
  EXPECT_EQ(Action::ACTING, action.phase);
  EXPECT_TRUE(action.hasStates);
  // Two entries carry a starter item, P1 with false and P3 with true. Both write the line,
  // whatever their value; P2 has no such item.
  int starterLines = 0;
  for (const std::string& line : log.Lines()) starterLines += line == "\tState is starter";
  EXPECT_EQ(2, starterLines);
}

TEST(Action, StateNamingAPostureNotLoadedThrows) {
  Postures p;
  try {
    LoadActionText("(Action (name A) (Acting (state (name P1)) (state (name P9))))", p.states);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ("State not found: P9", e.what());
  }
}

TEST(Action, ItemsWithoutValuesAreSkippedWithALine) {
  Postures p;
  LogCapture log;
  // A bare atom ends its list's parse cleanly, so each stands last in its list.
  const Action action = LoadActionText(
      "(Action (name A) (Init (state (name P1)) state) (Acting (state (name P2) starter)"
      " (state name) Type))",
      p.states);
  EXPECT_EQ(1u, action.phases[Action::INIT].size());
  ASSERT_EQ(2u, action.phases[Action::ACTING].size());
  EXPECT_EQ(1, action.phases[Action::ACTING][0].state);
  // The action's first entry is P1 in Init, so this one is not made a starter by its place.
  EXPECT_FALSE(action.phases[Action::ACTING][0].starter);
  // An entry whose name has no value is still stored, with -1 for its posture.
  EXPECT_EQ(-1, action.phases[Action::ACTING][1].state);
  EXPECT_EQ(1, action.continuous);
  EXPECT_TRUE(log.Contains("(state) without a value, skipped"));
  EXPECT_TRUE(log.Contains("(starter) without a value in a state entry, skipped"));
  EXPECT_TRUE(log.Contains("(name) without a value in a state entry, skipped"));
  EXPECT_TRUE(log.Contains("(Type) without a value, skipped"));
}
