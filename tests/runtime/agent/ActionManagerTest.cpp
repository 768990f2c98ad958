#include "runtime/agent/ActionManager.h"

#include "support/FakeActionSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Two registered systems: "a" (id 0) and "b" (id 1). "a" plays out a stop over
// `aStopCycles` further cycles; "b" stops at once.
class TwoSystems : public ::testing::Test {
 protected:
  explicit TwoSystems(int aStopCycles = 1)
      : journal(std::make_shared<CallJournal>()),
        a(new FakeActionSystem("a", journal, aStopCycles)),
        b(new FakeActionSystem("b", journal)) {
    manager.RegisterActionSystem(a);
    manager.RegisterActionSystem(b);
  }
  // Runs `cycles` action cycles and returns each cycle's text.
  Lines ActCycles(int cycles) {
    Lines texts;
    for (int i = 0; i < cycles; ++i) texts.push_back(manager.Act());
    return texts;
  }

  std::shared_ptr<CallJournal> journal;
  FakeActionSystem* a;  // owned by the manager
  FakeActionSystem* b;  // owned by the manager
  ActionManager manager;
};

TEST_F(TwoSystems, SystemsAreNumberedInRegistrationOrder) {
  EXPECT_EQ(0, a->Id());
  EXPECT_EQ(1, b->Id());
}

TEST_F(TwoSystems, IdleManagerActsNobodyAndReturnsNoText) {
  EXPECT_EQ((Lines{"", ""}), ActCycles(2));
  EXPECT_TRUE(journal->Lines().empty());
  EXPECT_EQ(ActionTypeBase::None(), manager.GetRunningAction());
  EXPECT_FALSE(manager.IsActing());

  ActionManager empty;
  EXPECT_EQ("", empty.Act());
}

TEST_F(TwoSystems, FirstRequestStartsItsSystemAndTextIsTakenEachCycle) {
  manager.SetNextAction(ActionTypeBase(2, 1, 0));
  EXPECT_EQ((Lines{"b.Switch 2 0"}), journal->Lines());
  EXPECT_EQ(ActionTypeBase(2, 1, 1), manager.GetRunningAction());
  EXPECT_EQ((Lines{"(b)", "(b)"}), ActCycles(2));  // each cycle only its own commands
  EXPECT_TRUE(manager.IsActing());
}

TEST_F(TwoSystems, RequestForTheRunningSystemOnlySwitchesItsAction) {
  manager.SetNextAction(ActionTypeBase(1, 0));
  manager.SetNextAction(ActionTypeBase(3, 0));
  EXPECT_EQ((Lines{"a.Switch 1 1", "a.Switch 3 1"}), journal->Lines());
  EXPECT_EQ(ActionTypeBase(3, 0, 1), manager.GetRunningAction());
  EXPECT_EQ((Lines{"(a)"}), ActCycles(1));
}

TEST_F(TwoSystems, RequestForAnotherSystemWaitsUntilTheRunningOneStopsActing) {
  manager.SetNextAction(ActionTypeBase(1, 0));
  journal->Clear();
  manager.SetNextAction(ActionTypeBase(4, 1));
  // The queued system already has its request; the running one is told to stop.
  EXPECT_EQ((Lines{"b.Switch 4 1", "a.Stop"}), journal->Lines());
  // "a" needs one more cycle to stop: that cycle's text is still its own.
  EXPECT_EQ((Lines{"(a)", "(b)", "(b)"}), ActCycles(3));
  EXPECT_EQ(ActionTypeBase(4, 1, 1), manager.GetRunningAction());
}

TEST_F(TwoSystems, FinishedSystemWithNothingQueuedLeavesTheManagerIdle) {
  manager.SetNextAction(ActionTypeBase(1, 0));
  a->Finish();
  // Stopped acting but not yet noticed by Act: nothing is reported as running.
  EXPECT_EQ(ActionTypeBase::None(), manager.GetRunningAction());
  EXPECT_EQ((Lines{"(a)", ""}), ActCycles(2));
}

class TwoSystemsSlowStop : public TwoSystems {
 protected:
  TwoSystemsSlowStop() : TwoSystems(2) {}
};

TEST_F(TwoSystemsSlowStop, StopCancelsTheQueuedSystemAndStopsTheRunningOneAgain) {
  manager.SetNextAction(ActionTypeBase(1, 0));
  manager.SetNextAction(ActionTypeBase(4, 1));
  journal->Clear();
  manager.Stop();
  EXPECT_EQ((Lines{"a.Stop"}), journal->Lines());
  EXPECT_EQ((Lines{"(a)", "(a)", "", ""}), ActCycles(4));  // "b" never takes over
}

TEST_F(TwoSystems, StopWithoutAnActingSystemDoesNothing) {
  manager.Stop();
  manager.SetNextAction(ActionTypeBase(1, 0));
  a->Finish();
  manager.Stop();
  EXPECT_EQ((Lines{"a.Switch 1 1"}), journal->Lines());
}

TEST_F(TwoSystems, RequestsAndBindingsForUnregisteredSystemsAreRefused) {
  a->AddActionName("walk", 0);
  for (int id : {-1, 2}) {
    SCOPED_TRACE(id);
    LogCapture log({2});
    manager.SetNextAction(ActionTypeBase(0, id));
    manager.SetActionType("walk", ActionTypeBase(0, id));
    EXPECT_EQ((Lines{"Action request for no action system " + std::to_string(id) + " refused",
                     "Cannot bind action walk: no action system " + std::to_string(id)}),
              log.Lines());
  }
  EXPECT_TRUE(journal->Lines().empty());
  EXPECT_EQ((Lines{""}), ActCycles(1));
  EXPECT_TRUE(a->typeTable.empty());
}

TEST_F(TwoSystems, LookUpFindsTheBoundNameInTheFirstSystemThatHasIt) {
  a->AddActionName("stand", 0);
  a->AddActionName("kick", 1);
  b->AddActionName("walk", 0);
  b->AddActionName("kick", 1);
  manager.SetActionType("kick", ActionTypeBase(1, 0));
  manager.SetActionType("walk", ActionTypeBase(1, 1));
  manager.SetActionType("kick", ActionTypeBase(0, 1));
  EXPECT_EQ(ActionTypeBase(1, 0, 1), manager.ActionType("kick"));
  EXPECT_EQ(ActionTypeBase(1, 1, 1), manager.ActionType("walk"));

  LogCapture log({2});
  EXPECT_EQ(ActionTypeBase::None(), manager.ActionType("dive"));
  EXPECT_EQ((Lines{"Action not found: dive"}), log.Lines());
}

TEST_F(TwoSystems, ExceptionFromActPassesThroughWithoutLeavingHalfACycle) {
  manager.SetNextAction(ActionTypeBase(1, 0));
  a->ThrowOnAct(true);
  EXPECT_THROW(manager.Act(), std::runtime_error);
  a->ThrowOnAct(false);
  EXPECT_EQ((Lines{"(a)"}), ActCycles(1));
}

TEST(ActionManager, DeletesItsSystemsInIdOrderAndRefusesToOwnOneTwice) {
  auto journal = std::make_shared<CallJournal>();
  {
    ActionManager manager;
    auto* first = new FakeActionSystem("first", journal);
    manager.RegisterActionSystem(first);
    manager.RegisterActionSystem(new FakeActionSystem("second", journal));
    LogCapture log({2});
    manager.RegisterActionSystem(first);
    manager.RegisterActionSystem(nullptr);
    EXPECT_EQ(2u, log.Lines().size());
    EXPECT_EQ(0, first->Id());
  }
  EXPECT_EQ((Lines{"first.Deleted", "second.Deleted"}), journal->Lines());
}

// The deciding thread stops and inspects while the action thread requests and acts.
// Run under ThreadSanitizer this shows that the manager's state is never shared
// unguarded; everywhere it shows that the state machine survives the interleaving.
TEST_F(TwoSystems, DecidingAndActionThreadsMayUseTheManagerAtOnce) {
  std::atomic<bool> done{false};
  boost::thread actionThread([&] {
    for (int cycle = 0; cycle < 2000; ++cycle) {
      manager.SetNextAction(ActionTypeBase(cycle % 3, cycle % 2));
      manager.Act();
    }
    done = true;
  });
  // At least one inspection even when the action thread is done before this one starts.
  do {
    const ActionTypeBase running = manager.GetRunningAction();
    EXPECT_TRUE(running.systemId >= -1 && running.systemId <= 1);
    manager.Stop();
  } while (!done);
  actionThread.join();
}

}  // namespace

namespace {

// A system whose Act holds until the test lets it go.
class HeldActSystem : public FakeActionSystem {
 public:
  using FakeActionSystem::FakeActionSystem;
  void Act() override {
    entered.set_value();
    release.get_future().wait();
    FakeActionSystem::Act();
  }
  std::promise<void> entered;
  std::promise<void> release;
};

TEST(ActionManager, RunningActionIsReadWithoutWaitingForAnActInProgress) {
  ActionManager manager;
  auto* held = new HeldActSystem("held", std::make_shared<CallJournal>());
  manager.RegisterActionSystem(held);
  manager.SetNextAction(ActionTypeBase(3, 0));
  std::future<void> entered = held->entered.get_future();
  boost::thread action([&manager] { manager.Act(); });
  ASSERT_EQ(std::future_status::ready, entered.wait_for(std::chrono::seconds(20)));
  // The action thread is inside Act, holding the manager's lock.
  std::future<ActionTypeBase> running = std::async(std::launch::async, [&manager] { return manager.GetRunningAction(); });
  const bool answered = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  held->release.set_value();
  action.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(ActionTypeBase(3, 0, 1), running.get());
}

}  // namespace
