#include "runtime/world/WorldModelCore.h"

#include "runtime/link/ConnectionManager.h"
#include "tests/support/FakeServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kGenerous = std::chrono::seconds(30);

// A world model on a link to its own fake server, with the perception thread.
struct Loop {
  FakeServer server;
  ConnectionManager link;
  WorldModelCore wm{&link};
  std::thread thread;
  std::future<void> ended;

  Loop() {
    link.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    EXPECT_TRUE(server.WaitForConnection());
  }
  ~Loop() {
    // A failed test may leave the loop blocked in a receive; end it before the link goes.
    if (thread.joinable()) {
      if (ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready) link.Shutdown();
      thread.join();
    }
  }
  void Start() {
    std::promise<void> done;
    ended = done.get_future();
    thread = std::thread([this, done = std::move(done)]() mutable {
      wm.Sense();
      done.set_value();
    });
  }
  bool Ended() { return ended.wait_for(kGenerous) == std::future_status::ready; }
  // Sends one frame and waits until the loop has announced a perception after it.
  bool SendAndAwait(const std::string& message) {
    const std::uint64_t mark = wm.SenseCount();
    if (!server.Send(message)) return false;
    auto waited = std::async(std::launch::async, [this, mark] { wm.WaitForSenseAfter(mark); });
    return waited.wait_for(kGenerous) == std::future_status::ready;
  }
};

}  // namespace

TEST(PerceptionLoop, EachValidMessageIsAnnouncedOnceAndDroppedFramesNotAtAll) {
  const LogCapture quiet;
  Loop loop;
  const std::uint64_t start = loop.wm.SenseCount();
  loop.Start();
  ASSERT_TRUE(loop.SendAndAwait("(time (now 1.00))"));
  EXPECT_FLOAT_EQ(1.00f, loop.wm.currentTime);
  EXPECT_TRUE(loop.wm.running);
  // Dropped: empty, unbalanced, oversized. Announced: a stale time (still a perception).
  ASSERT_TRUE(loop.server.Send(""));
  ASSERT_TRUE(loop.server.Send("(time (now"));
  ASSERT_TRUE(loop.server.Send(std::string(ConnectionManager::MAX_MESSAGE_SIZE + 1, 'x')));
  ASSERT_TRUE(loop.SendAndAwait("(time (now 1.00))(GS (t 5))"));
  ASSERT_TRUE(loop.SendAndAwait("(time (now 1.04))(GS (t 6))"));
  EXPECT_FLOAT_EQ(1.04f, loop.wm.currentTime);
  EXPECT_FLOAT_EQ(6, loop.wm.gameTime);
  ASSERT_TRUE(loop.server.Close());
  ASSERT_TRUE(loop.Ended());
  // Three perceptions and the loop's end.
  EXPECT_EQ(start + 4, loop.wm.SenseCount());
  EXPECT_FALSE(loop.wm.running);
}

TEST(PerceptionLoop, ServerCloseEndsTheLoopAndEveryWaiterReturns) {
  LogCapture log;
  Loop loop;
  loop.Start();
  ASSERT_TRUE(loop.SendAndAwait("(time (now 3.00))"));
  std::vector<std::future<void>> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.push_back(std::async(std::launch::async, [&loop] { loop.wm.WaitForNewSense(); }));
  }
  ASSERT_TRUE(loop.server.Close());
  ASSERT_TRUE(loop.Ended());
  for (auto& waiter : waiters) EXPECT_EQ(std::future_status::ready, waiter.wait_for(kGenerous));
  // A close after play is the normal end of a game, not an error.
  EXPECT_FALSE(log.Contains("Oh!")) << log.Text();
  EXPECT_EQ(std::nullopt, loop.wm.LinkFailure());
  // A wait that starts after the end returns at once.
  loop.wm.WaitForNewSense();
}

// How the link ends decides whether the run failed: a server that closes before it
// ever sent a perception, or bytes that are no frame, are failures named by what
// arrived; a close after play and a stop are not.
TEST(PerceptionLoop, ALinkThatBreaksOrClosesBeforeAnyPerceptionIsAFailureNamingWhatArrived) {
  struct Case {
    const char* name;
    std::string perception;  // sent first, unless empty
    std::string bytes;       // then these, then the server closes
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"close before any perception", "", "", "The server closed the connection before its first perception"},
      {"close after a perception", "(time (now 1.00))", "", std::nullopt},
      {"an HTTP answer", "", "HTTP/1.1 400 Bad Request\r\n",
       "Received \"HTTP/1.1 400 Bad Request\\r\\n\", which is no frame (length 1213486160): "
       "the peer is no simulation server"},
      {"a frame cut short after play", "(time (now 1.00))", FakeServer::Header(50) + "(time",
       "The server closed the connection inside a frame of 50 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({2});
    Loop loop;
    loop.Start();
    if (!c.perception.empty()) {
      ASSERT_TRUE(loop.SendAndAwait(c.perception));
    }
    if (!c.bytes.empty()) {
      ASSERT_TRUE(loop.server.SendRaw(c.bytes));
    }
    ASSERT_TRUE(loop.server.Close());
    ASSERT_TRUE(loop.Ended());
    EXPECT_EQ(c.failure, loop.wm.LinkFailure());
    // Other tests of this process may have left trace levels on: look at errors only.
    std::vector<std::string> errors;
    for (const std::string& line : log.Lines()) {
      if (line.rfind("Oh!", 0) == 0) errors.push_back(line);
    }
    std::vector<std::string> expected;
    if (c.failure) expected.push_back("Oh! Something happened in Sense: " + *c.failure);
    EXPECT_EQ(expected, errors);
  }
}

TEST(PerceptionLoop, AStopThatEndsTheReceiveIsNoFailure) {
  LogCapture log({2});
  Loop loop;
  loop.Start();
  ASSERT_TRUE(loop.SendAndAwait("(time (now 2.00))"));
  loop.wm.StopSense();
  loop.link.ShutdownReading();
  ASSERT_TRUE(loop.Ended());
  EXPECT_EQ(std::nullopt, loop.wm.LinkFailure());
  EXPECT_FALSE(log.Contains("Oh!")) << log.Text();
}

TEST(PerceptionLoop, StartUpSeesTheFirstPerceptionEvenIfItComesBeforeTheWait) {
  const LogCapture quiet;
  Loop loop;
  FakeServer::Script script;
  script.perceptions = {"(time (now 7.00))"};
  script.startOnFirstFrame = true;  // answers the scene message, as the server does
  ASSERT_TRUE(loop.server.Play(script));
  const std::uint64_t mark = loop.wm.SenseCount();
  loop.Start();
  loop.link.Send("(scene rsg/agent/nao/nao.rsg)");
  ASSERT_TRUE(loop.server.WaitForScriptEnd());
  auto waited = std::async(std::launch::async, [&loop, mark] { loop.wm.WaitForSenseAfter(mark); });
  ASSERT_EQ(std::future_status::ready, waited.wait_for(kGenerous));
  EXPECT_FLOAT_EQ(7, loop.wm.currentTime);
  loop.server.Close();
}

TEST(PerceptionLoop, StoppingWakesWaitersAndTheLoopEndsAfterTheNextMessage) {
  const LogCapture quiet;
  Loop loop;
  loop.Start();
  ASSERT_TRUE(loop.SendAndAwait("(time (now 2.00))"));
  auto waiter = std::async(std::launch::async, [&loop] { loop.wm.WaitForNewSense(); });
  loop.wm.StopSense();
  EXPECT_EQ(std::future_status::ready, waiter.wait_for(kGenerous));
  ASSERT_TRUE(loop.server.Send("(time (now 2.02))"));
  EXPECT_TRUE(loop.Ended());
  EXPECT_FALSE(loop.wm.running);
}

TEST(PerceptionLoop, RestartedLoopAcceptsTheLowerTimesOfARestartedServer) {
  const LogCapture quiet;
  Loop loop;
  loop.Start();
  ASSERT_TRUE(loop.SendAndAwait("(time (now 500.00))(See (B (pol 1 0 0)))(ACC (n torso) (a 0 9 1))"));
  ASSERT_EQ(1u, loop.wm.fallReadings.Since(0).fallen);  // it lay when the session ended
  ASSERT_TRUE(loop.server.Close());
  ASSERT_TRUE(loop.Ended());
  loop.thread.join();
  // The ball and a player were moving when the last session ended.
  for (DynamicObject* object : {static_cast<DynamicObject*>(&loop.wm.ball), &loop.wm.players[3].limbs[0]}) {
    object->SetGlobalPosition({1, 2, 0});
    object->velocity = {2, 0, 0};
  }

  // The trainers reconnect and start the loop again on the same model.
  loop.link.Reconnect();
  ASSERT_TRUE(loop.server.WaitForConnection(2));
  loop.Start();
  const std::uint64_t mark = loop.wm.SenseCount();
  // A server started just now: its clock is still below the 0.05 s of the seen rule.
  ASSERT_TRUE(loop.server.Send("(time (now 0.02))(GS (t 1))"));
  auto waited = std::async(std::launch::async, [&loop, mark] { loop.wm.WaitForSenseAfter(mark); });
  ASSERT_EQ(std::future_status::ready, waited.wait_for(kGenerous));
  EXPECT_FLOAT_EQ(0.02f, loop.wm.currentTime);
  EXPECT_FLOAT_EQ(1, loop.wm.gameTime);
  EXPECT_FALSE(loop.wm.IsSeen(loop.wm.ball));  // the old session's sighting is stale
  // Nor does the old session's fall count towards a get-up in the new one.
  EXPECT_EQ(0, loop.wm.GetFallState());
  EXPECT_EQ(0u, loop.wm.fallReadings.Since(0).fallen);
  // Nor is the old motion carried across the new clock: an unseen object is predicted
  // nowhere rather than at its old place plus 500 s of its old velocity.
  for (DynamicObject* object : {static_cast<DynamicObject*>(&loop.wm.ball), &loop.wm.players[3].limbs[0]}) {
    EXPECT_EQ(0, object->velocity.x);
    EXPECT_TRUE(IsUnknown(object->lastSeenPosition)) << object->lastSeenPosition;
    EXPECT_TRUE(IsUnknown(object->lastVelocityPosition)) << object->lastVelocityPosition;
    object->PredictNewState(loop.wm.currentTime);
    EXPECT_TRUE(IsUnknown(object->globalPosition)) << object->globalPosition;
  }
  loop.server.Close();
  EXPECT_TRUE(loop.Ended());
}
