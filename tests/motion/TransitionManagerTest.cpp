/*
 * Feeds small State and Transition blocks, written as text, through the parser into a transition
 * manager, then checks the steps, parameters and log lines that come out. The shared Loader reads
 * two postures first, because a transition names its ends and those names must resolve. Each test
 * then reads its own blocks and inspects the transition stored under the pair of posture indices.
 * Faulty input is expected to end in one of three ways: a repaired entry, a dropped part with a
 * log line, or an exception. The last test bypasses the text and adds a joint entry directly.
 */
#include "motion/TransitionManager.h"

#include "motion/AgentBodyStates.h"
#include "motion/TransitionData.h"
#include "runtime/logging/Exception.h"
#include "runtime/link/ParseTree.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using Entry = TransitionData::JointTransitionData;

// Postures A (0: head 10) and B (1: head -20, right shoulder 40), and a manager that
// reads Transition blocks from text.
struct Loader {
  // The order of the blocks fixes the indices: A becomes 0 and B becomes 1, which the pair {0, 1}
  // below relies on.
  Loader() {
    Read("(State (name A) (NAO_HEAD_NECK (axis1 10)))"
         " (State (name B) (NAO_HEAD_NECK (axis1 -20)) (NAO_RIGHT_TORSO_SHOULDER (axis1 40)))");
  }
  // Items are handed on in text order, and a top-level tag other than the two is ignored. An
  // exception from loading leaves through here, which the throwing tests need.
  void Read(const std::string& text) {
    ParseTree tree;
    unsigned position = 0;
    tree.Parse(text, position);
    for (const ParseTree::Item& item : tree.items) {
      if (item.first == "State") states.LoadState(item.second.get());
      if (item.first == "Transition") manager.LoadTransition(item.second.get());
    }
  }
  // Throws std::out_of_range when the pair was never stored, so a test that expects no transition
  // has to search the map instead.
  TransitionData& AB() { return manager.transitions.at({0, 1}); }

  // Must stay declared before the manager, which is initialised from it; members are constructed
  // in declaration order.
  AgentBodyStates states;
  TransitionManager manager{states};
};

}  // namespace

TEST(TransitionManager, ReadsStepsAndParametersAndTakesTheLastTargetsFromTheDestination) {
  Loader l;
  LogCapture log({1, 2});
  l.Read(
      "(Transition (From A) (To B) (SetParam $speed 2)"
      " (Step (name one) (Call wave) (NAO_HEAD_NECK (rates $speed 3) (target 5 $far)) (TIME_DELAY 0.5))"
      " (Step (name two) (NAO_HEAD_NECK (rates 1) (target 30)) (NAO_RIGHT_TORSO_SHOULDER (rates 1.5))"
      " (TIME_DELAY $pause)))");
  TransitionData& t = l.AB();
  ASSERT_EQ(2u, t.steps.size());
  EXPECT_EQ(0, t.currentStep);
  EXPECT_FLOAT_EQ(2, t.params.at("$speed"));

  const TransitionData::StepData& one = t.steps[0];
  EXPECT_EQ("one", one.name);
  EXPECT_EQ("wave", one.call);
  ASSERT_EQ(2u, one.entries.size());
  const Entry& head = one.entries[0];
  EXPECT_EQ(NaoBot::NAO_HEAD_NECK, head.joint);
  EXPECT_EQ("$speed", head.rateParam[0]);
  // A rate given as a parameter keeps only the name at load time; the number stays unknown until
  // UpdateValues looks it up.
  EXPECT_TRUE(IsUnknown(head.rate[0]));
  EXPECT_FLOAT_EQ(3, head.rate[1]);
  EXPECT_FLOAT_EQ(5, head.target[0]);
  EXPECT_EQ("$far", head.targetParam[1]);
  EXPECT_EQ(NaoBot::TIME_DELAY, one.entries[1].joint);
  // A pause has no joint to turn, so its seconds are kept in the first rate.
  EXPECT_FLOAT_EQ(0.5f, one.entries[1].rate[0]);

  // The posture's angles win over the step's own; joints it leaves unknown keep theirs.
  const TransitionData::StepData& two = t.steps[1];
  ASSERT_EQ(3u, two.entries.size());
  EXPECT_FLOAT_EQ(-20, two.entries[0].target[0]);
  // B gives the head only axis1, so the second axis receives no target.
  EXPECT_TRUE(IsUnknown(two.entries[0].target[1]));
  EXPECT_FLOAT_EQ(40, two.entries[1].target[0]);
  EXPECT_EQ("$pause", two.entries[2].rateParam[0]);
  EXPECT_TRUE(log.Contains("NAO_HEAD_NECK: Target angle specified both in transition and in the "
                           "destination state. Skipping the former: 30"));
  // The shoulder had no target of its own in the step, so taking 40 from B replaces nothing and
  // logs nothing.
  EXPECT_FALSE(log.Contains("NAO_RIGHT_TORSO_SHOULDER: Target angle"));

  // Parameters are looked up by the name as written, '$' included; a missing one reads 0.
  Entry resolved = head;
  // Resolving works on a copy, so the loaded step keeps its parameter names. Here $speed gives 2,
  // while $far was never set.
  resolved.UpdateValues(&t);
  EXPECT_FLOAT_EQ(2, resolved.rate[0]);
  EXPECT_FLOAT_EQ(0, resolved.target[1]);
  EXPECT_TRUE(log.Contains("Invalid parameter: $far requested!"));
}

TEST(TransitionManager, BlocksForTheSamePairAddStepsAndTheNewLastStepTakesTheTargets) {
  Loader l;
  // The first block puts its step ahead of From and To, and the second names To first, so the
  // result must not depend on tag order.
  l.Read("(Transition (Step (name one) (NAO_HEAD_NECK (rates 1))) (SetParam $v 1) (From A) (To B))"
         " (Transition (To B) (From A) (SetParam $v 4) (Step (name two) (NAO_HEAD_NECK (rates 2))))");
  TransitionData& t = l.AB();
  ASSERT_EQ(2u, t.steps.size());
  EXPECT_EQ("one", t.steps[0].name);
  EXPECT_EQ("two", t.steps[1].name);
  // Both blocks share one parameter table: the later 4 overwrites the 1.
  EXPECT_FLOAT_EQ(4, t.params.at("$v"));
  // Each block gave its own last step the destination's angle.
  EXPECT_FLOAT_EQ(-20, t.steps[0].entries[0].target[0]);
  EXPECT_FLOAT_EQ(-20, t.steps[1].entries[0].target[0]);
}

TEST(TransitionManager, SetAllAppendsZeroRatesForTheJointsAStepLeavesOut) {
  Loader l;
  l.Read("(Transition (From A) (To B)"
         " (Step (name all) (SetAll true) (NAO_HEAD_NECK (rates 1)) (TIME_DELAY 0.1))"
         " (Step (name cancelled) (SetAll true) (SetAll false) (NAO_HEAD_NECK (rates 1))))");
  const TransitionData& t = l.AB();
  const auto& all = t.steps[0].entries;
  // Two entries were written, and 21 follow for joints 1 to 21, since only the head, joint 0, was
  // named. The pause does not count as a joint.
  ASSERT_EQ(2u + 21u, all.size());
  EXPECT_EQ(NaoBot::NAO_HEAD_NECK, all[0].joint);
  EXPECT_EQ(NaoBot::TIME_DELAY, all[1].joint);
  for (int joint = 1; joint < NaoBot::JOINT_COUNT; ++joint) {
    // The appended entries start at index 2 with joint 1, hence the offset of one.
    const Entry& zero = all[joint + 1];
    EXPECT_EQ(joint, zero.joint);
    EXPECT_EQ(0, zero.rate[0]);
    // This step is not the last, so B's shoulder angle of 40 does not reach it.
    EXPECT_TRUE(IsUnknown(zero.target[0]));
  }
  // The later SetAll wins, leaving just the head entry.
  EXPECT_EQ(1u, t.steps[1].entries.size());
}

TEST(TransitionManager, FaultyBlocksAreDroppedOrCutWithALine) {
  struct Case {
    const char* name;
    const char* text;
    const char* line;
    std::size_t steps;  // of the transition A to B afterwards; 0 when there is none
  };
  // In the case without a leading name, neither "late" nor the well-formed "lost" after it is
  // kept; only step "s" survives.
  const Case cases[] = {
      {"no destination", "(Transition (From A) (Step (name s) (NAO_HEAD_NECK (rates 1))))",
       "Error in transition data: source/destination state not specified.", 0},
      {"bare source", "(Transition (To B) From)",
       "Error in transition data: source/destination state not specified.", 0},
      {"no step", "(Transition (From A) (To B) (SetParam $x 1))",
       "transition A to B has no step, dropped", 0},
      {"step without name first",
       "(Transition (From A) (To B) (Step (name s) (NAO_HEAD_NECK (rates 1)))"
       " (Step (NAO_HEAD_NECK (rates 1)) (name late)) (Step (name lost)))",
       "\tFirst data must be the step's name!", 1},
      {"bare step", "(Transition (From A) (To B) (Step (name s) (NAO_HEAD_NECK (rates 1))) Step)",
       "\tFirst data must be the step's name!", 1},
      {"unknown joint tag",
       "(Transition (From A) (To B) (Step (name s) (NAO_HEAD_NECK (rates 1) (speed 2))))",
       "Unknown tag in joint data: speed", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Loader per case is needed because blocks for the same pair add up, which would spoil
    // the step counts.
    Loader l;
    LogCapture log;
    l.Read(c.text);
    EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    const auto found = l.manager.transitions.find({0, 1});
    EXPECT_EQ(c.steps, found == l.manager.transitions.end() ? 0u : found->second.steps.size());
  }
}

TEST(TransitionManager, AMisspeltJointBecomesAPauseOfZero) {
  Loader l;
  LogCapture log;
  l.Read("(Transition (From A) (To B) (Step (name s) (NAO_HEAD_NEK (rates 1) (target 3))))");
  EXPECT_TRUE(log.Contains("Joint not found: NAO_HEAD_NEK"));
  const Entry& pause = l.AB().steps[0].entries.at(0);
  EXPECT_EQ(NaoBot::TIME_DELAY, pause.joint);
  // The written rate of 1 is discarded too; kept, it would turn the typing error into a one-second
  // wait.
  EXPECT_EQ(0, pause.rate[0]);
}

TEST(TransitionManager, MissingRatesAndBadNumbersNeverLeaveAnUnknownRateToCommand) {
  Loader l;
  LogCapture log;
  l.Read("(Transition (From A) (To B)"
         " (Step (name s) (NAO_HEAD_NECK (target 5)) (NAO_NECK_TORSO (rates nan 1) (target nan))"
         "  (NAO_RIGHT_UARM_ELBOW (rates 2)) (TIME_DELAY nan) (TIME_DELAY inf))"
         " (Step (name last) (NAO_RIGHT_TORSO_SHOULDER target)))");
  const TransitionData& t = l.AB();
  const auto& first = t.steps[0].entries;
  ASSERT_EQ(3u, first.size());  // both pauses dropped
  EXPECT_EQ(0, first[0].rate[0]);
  EXPECT_TRUE(log.Contains("transition A to B, step s: NAO_HEAD_NECK has a target but no rate; "
                           "its rate is 0"));
  // A NaN counts as not given: no target, so the unknown rate is never used.
  EXPECT_TRUE(IsUnknown(first[1].rate[0]));
  EXPECT_TRUE(IsUnknown(first[1].target[0]));
  EXPECT_TRUE(log.Contains("value nan is not a number, ignored"));
  EXPECT_TRUE(log.Contains("pause inf is not a finite number of seconds, skipped"));
  // A rate without a target stays as it is.
  EXPECT_FLOAT_EQ(2, first[2].rate[0]);
  // The destination posture gives the last step a target, so its entry gets rate 0 too.
  const Entry& last = t.steps[1].entries.at(0);
  // The bare target tag gives no value, so 40 comes from B. The check for a target without a rate
  // therefore has to run after the destination's angles are filled in.
  EXPECT_FLOAT_EQ(40, last.target[0]);
  EXPECT_EQ(0, last.rate[0]);
  EXPECT_TRUE(log.Contains("(target) without a value, skipped"));
}

TEST(TransitionManager, UnknownPostureAndSetParamWithoutValueThrowAndLeaveNothing) {
  {
    Loader l;
    try {
      l.Read("(Transition (From A) (To C))");
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ("State not found: C", e.what());
    }
  }
  // SetParam comes last in both texts, so the failure strikes after a step has been read, and
  // still no half-built transition may be stored.
  for (const char* text : {"(Transition (From A) (To B) (Step (name s)) (SetParam $x))",
                           "(Transition (From A) (To B) (Step (name s)) SetParam)"}) {
    SCOPED_TRACE(text);
    Loader l;
    EXPECT_THROW(l.Read(text), std::out_of_range);
    EXPECT_TRUE(l.manager.transitions.empty());
  }
}

TEST(TransitionManager, MissingPairIsNullWithALineNamingBothPostures) {
  Loader l;
  LogCapture log;
  EXPECT_EQ(nullptr, l.manager.Transition(1, 0));
  // An index without a posture has no name to print, so the log line shows the number itself.
  EXPECT_EQ(nullptr, l.manager.Transition(0, -1));
  EXPECT_TRUE(log.Contains("Transition not available from B to A"));
  EXPECT_TRUE(log.Contains("Transition not available from A to -1"));
}

TEST(TransitionData, AddJointActionRefusesNegativeRatesWithAnException) {
  TransitionData t;
  Entry entry;
  entry.rate[0] = 1;
  // Only the second rate is negative, so checking the first alone would let this entry through.
  entry.rate[1] = -1;
  EXPECT_THROW(t.AddJointAction(entry), Exception);
  entry.rate[1] = 0;
  EXPECT_NO_THROW(t.AddJointAction(entry));
  // Without a step to join, even the accepted entry does not create one.
  EXPECT_TRUE(t.steps.empty());
}
