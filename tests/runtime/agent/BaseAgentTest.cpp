#include "runtime/agent/BaseAgent.h"

#include "support/FakeActionSystem.h"
#include "support/FakeServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// An agent that decides nothing and shows its command buffer.
class BufferAgent : public BaseAgent {
 public:
  void Think() override {}
  std::string Buffer() {
    boost::mutex::scoped_lock lock(commandMutex);
    return commandStream.str();
  }
};

TEST(BaseAgentCommands, AppendInOrderWithTheirExactTexts) {
  BufferAgent agent;
  agent.Say("hello");
  agent.AddCommands("(raw text)");
  agent.SetJointVelocity(NaoBot::NAO_HEAD_NECK, 0.123f, 0.0f);
  agent.Beam(-2.5f, 0.0f, 90.0f);
  agent.Beam(Vector2D{1.0f, -0.125f}, -45.5f);
  EXPECT_EQ("(say hello)(raw text)(he2 0.123)(beam -2.50 0.00 90.00)(beam 1.00 -0.12 -45.50)", agent.Buffer());
}

TEST(BaseAgentCommands, NumbersAfterTheFirstBeamKeepTwoDecimals) {
  BufferAgent agent;
  agent.SetJointVelocity(NaoBot::NAO_NECK_TORSO, 0.123f, 0.0f);
  agent.Beam(0.0f, 0.0f, 0.0f);
  agent.SetJointVelocity(NaoBot::NAO_NECK_TORSO, 0.123f, 0.0f);
  agent.SetJointVelocity(NaoBot::NAO_NECK_TORSO, 4.0f, 0.0f);
  EXPECT_EQ("(he1 0.123)(beam 0.00 0.00 0.00)(he1 0.12)(he1 4.00)", agent.Buffer());
}

TEST(BaseAgentCommands, JointVelocitiesTheServerCannotTakeAreMendedOrRefused) {
  BufferAgent agent;
  LogCapture log({2});
  agent.SetJointVelocity(NaoBot::NAO_LEFT_ANKLE_FOOT, 1.5f, 2.0f);
  agent.SetJointVelocity(NaoBot::TIME_DELAY, 1.0f, 0.0f);
  agent.SetJointVelocity(NaoBot::NAO_HEAD_NECK, std::numeric_limits<float>::infinity(), 0.0f);
  EXPECT_EQ("(lle6 1.5)(he2 0)", agent.Buffer());
  EXPECT_EQ((Lines{"The joint lle6 needs only 1 parameter!", "Joint velocity for invalid joint 22 refused",
                   "Joint velocity inf for he2 is not finite; sending 0"}),
            log.Lines());
}

}  // namespace

// ---- The agent's threads against the fake server -------------------------------------

namespace {

const char* const SCENE = "(scene rsg/agent/nao/nao.rsg)";
const char* const INIT = "(init (unum 0)(teamname Kestrelvane-Vendrik))";

// Perception k of a session; its time advances with k.
std::string Perception(int k) { return "(time (now " + std::to_string(10.0 + 0.02 * k) + "))"; }

// An agent whose Think counts perceptions and can be told to throw.
class CountingAgent : public BaseAgent {
 public:
  CountingAgent() { WM().teamName = "Kestrelvane-Vendrik"; }
  void Think() override {
    int count = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      count = ++thinks_;
    }
    changed_.notify_all();
    if (count == throwAt_) throw std::runtime_error("think failed");
  }
  int Thinks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return thinks_;
  }
  bool WaitForThinks(int count, double timeoutS) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return thinks_ >= count; });
  }
  void ThrowAtThink(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    throwAt_ = count;
  }
  void SetSyncMode(bool on) { syncMode = on; }  // before Run only

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int thinks_ = 0;
  int throwAt_ = -1;
};

// A fake server, an agent connected to it and a thread running the agent's Run. The
// test plays the server: it answers the scene with the first perception and then
// sends one perception per action cycle, so every cycle is a step it controls.
class AgentOnFakeServer : public ::testing::Test {
 protected:
  void StartAgent(bool syncMode) {
    started = true;
    sync = syncMode;
    agent.SetSyncMode(syncMode);
    agent.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    runner = std::thread([this] {
      try {
        agent.Run(false);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(runMutex);
        runError = e.what();
      }
      {
        std::lock_guard<std::mutex> lock(runMutex);
        runEnded = true;
      }
      runChanged.notify_all();
    });
  }
  // Scene, first perception, init. In sync mode the agent says "(syn)" every 20 ms until
  // the perception comes, so a slow test thread meets some of those before the init.
  void Handshake() {
    EXPECT_EQ(SCENE, server.NextFrame().value_or("<none>"));
    ASSERT_TRUE(server.Send(Perception(1)));
    const std::optional<std::string> init = sync ? server.NextFrameContaining("(init") : server.NextFrame();
    EXPECT_EQ(std::string(INIT) + (sync ? "(syn)" : ""), init.value_or("<none>"));
    next = 2;
  }
  // One perception and the action cycle's message that answers it.
  std::string Cycle() { return server.Send(Perception(next++)) ? server.NextFrame().value_or("<none>") : "<not sent>"; }
  // Waits for Run to return; false when it does not.
  bool WaitForRunEnd(double timeoutS = FakeServer::DEFAULT_TIMEOUT_S) {
    std::unique_lock<std::mutex> lock(runMutex);
    return runChanged.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return runEnded; });
  }
  void TearDown() override {
    if (!started) return;
    server.Close();
    if (!WaitForRunEnd()) {
      ADD_FAILURE() << "the agent did not stop after the server closed";
      std::abort();  // a hung thread cannot be joined; do not hang the suite
    }
    if (runner.joinable()) runner.join();
  }

  FakeServer server;
  CountingAgent agent;
  std::thread runner;
  bool started = false;
  bool sync = false;
  int next = 1;
  std::mutex runMutex;  // guards runEnded and runError
  std::condition_variable runChanged;
  bool runEnded = false;
  std::string runError;
};

TEST_F(AgentOnFakeServer, AnnouncesTheRobotThenInitAfterTheFirstPerceptionAndHoldsCommandsUntilACycle) {
  agent.Say("early");
  StartAgent(false);
  Handshake();
  EXPECT_EQ("(say early)", Cycle());
  EXPECT_EQ((Lines{SCENE, INIT, "(say early)"}), server.Frames());
}

TEST_F(AgentOnFakeServer, SyncModeAnswersEveryPerceptionWithOneMessageEndingInSyn) {
  auto journal = std::make_shared<CallJournal>();
  agent.RegisterActionSystem(new FakeActionSystem("a", journal));
  StartAgent(true);
  Handshake();
  EXPECT_EQ("(syn)", Cycle());
  EXPECT_EQ("(syn)", Cycle());
  // The deciding thread's commands first, then the motion system's, "(syn)" last.
  agent.Say("hi");
  agent.Beam(-2.5f, 0.0f, 90.0f);
  agent.SetAction(ActionTypeBase(0, 0));
  EXPECT_EQ("(say hi)(beam -2.50 0.00 90.00)(a)(syn)", Cycle());
  for (int i = 0; i < 20; ++i) EXPECT_EQ("(a)(syn)", Cycle());
}

// A frame the agent drops (empty, oversized, unparsable) is still a step the sync-mode
// server waits on; without an answer the whole game would stop for every player. In
// real-time mode nothing is sent for it.
class AgentDroppingFrames : public AgentOnFakeServer, public ::testing::WithParamInterface<bool> {};

TEST_P(AgentDroppingFrames, AnswersDroppedFramesWithSynInSyncModeOnly) {
  const bool sync = GetParam();
  StartAgent(sync);
  Handshake();
  for (const std::string& frame : {std::string(), std::string(6001, 'x'), std::string("(time (now 1")}) {
    ASSERT_TRUE(server.Send(frame));
    if (sync) {
      EXPECT_EQ("(syn)", server.NextFrame().value_or("<none>"));
    }
  }
  agent.Say("after");
  EXPECT_EQ(sync ? "(say after)(syn)" : "(say after)", Cycle());
}

INSTANTIATE_TEST_SUITE_P(, AgentDroppingFrames, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SyncMode" : "RealTimeMode";
                         });

TEST_F(AgentOnFakeServer, RequestsBetweenTwoCyclesReachTheManagerAtTheNextCycle) {
  auto journal = std::make_shared<CallJournal>();
  agent.RegisterActionSystem(new FakeActionSystem("a", journal));
  agent.RegisterActionSystem(new FakeActionSystem("b", journal));
  StartAgent(true);
  Handshake();

  agent.SetAction(ActionTypeBase(1, 0));
  agent.SetAction(ActionTypeBase(2, 1));  // replaces the first
  EXPECT_EQ("(b)(syn)", Cycle());
  EXPECT_EQ((Lines{"b.Switch 2 1", "b.Act"}), journal->Lines());

  journal->Clear();
  agent.StopAction();
  agent.SetAction(ActionTypeBase(3, 0));
  EXPECT_EQ((Lines{"b.Stop"}), journal->Lines());  // the stop is at once, the request waits
  Cycle();
  EXPECT_EQ("a.Switch 3 1", journal->Lines().at(1));
  EXPECT_EQ("(a)(syn)", Cycle());
}

// The agent with one motion system, "a", that the test can make fail, and the error log
// of the whole test.
class AgentWithAFailingSystem : public AgentOnFakeServer {
 protected:
  AgentWithAFailingSystem() { agent.RegisterActionSystem(failing); }

  std::shared_ptr<CallJournal> journal = std::make_shared<CallJournal>();
  FakeActionSystem* failing = new FakeActionSystem("a", journal);  // owned by the agent
  LogCapture log{2};
};

TEST_F(AgentWithAFailingSystem, MotionSystemThatThrowsEndsActionsWhilePerceptionAndThinkingGoOn) {
  StartAgent(true);
  Handshake();
  EXPECT_EQ("(syn)", Cycle());

  failing->ThrowOnAct(true);
  agent.SetAction(ActionTypeBase(0, 0));
  ASSERT_TRUE(server.Send(Perception(next++)));
  ASSERT_TRUE(journal->WaitFor("a.Act"));
  // The deciding thread still gets its perceptions (it may miss one it was late for).
  const int thinks = agent.Thinks();
  for (int i = 0; i < 50 && agent.Thinks() < thinks + 3; ++i) {
    ASSERT_TRUE(server.Send(Perception(next++)));
    agent.WaitForThinks(agent.Thinks() + 1, 1.0);
  }
  EXPECT_GE(agent.Thinks(), thinks + 3);
  // Every thread joined before the log is read: nothing writes into it any more.
  ASSERT_TRUE(server.Close());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(log.Contains("A bad thing happened in the ActManager: a failed to act"));
  EXPECT_EQ((Lines{"a.Switch 0 1", "a.Act"}), journal->Lines());  // no cycle after the failure
}

// A sync-mode server waits for every player's "(syn)": a player that stops answering
// freezes the game for all. After its motion system failed the agent acts no more,
// but every perception is still answered, with the deciding thread's commands.
TEST_F(AgentWithAFailingSystem, AfterAMotionSystemFailsEveryPerceptionIsStillAnswered) {
  StartAgent(true);
  Handshake();
  agent.SetAction(ActionTypeBase(0, 0));
  EXPECT_EQ("(a)(syn)", Cycle());

  failing->ThrowOnAct(true);
  EXPECT_EQ("(syn)", Cycle());  // the failed cycle's half-written commands are dropped
  agent.Say("still here");
  agent.SetAction(ActionTypeBase(1, 0));
  EXPECT_EQ("(say still here)(syn)", Cycle());
  for (int i = 0; i < 5; ++i) EXPECT_EQ("(syn)", Cycle());

  ASSERT_TRUE(server.Close());
  ASSERT_TRUE(WaitForRunEnd());
  const Lines lines = log.Lines();
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "A bad thing happened in the ActManager: a failed to act"));
  EXPECT_EQ((Lines{"a.Switch 0 1", "a.Act", "a.Act"}), journal->Lines());  // no request or act after it
}

struct CloseCase {
  const char* name;
  int cyclesBeforeClose;  // -1: before the first perception
  const char* runError;   // what Run throws: a server that never sent a perception failed
};

class AgentServerClose : public AgentOnFakeServer, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AgentServerClose, ServerClosingEndsRunWithEveryThreadJoined) {
  StartAgent(true);
  if (GetParam().cyclesBeforeClose < 0) {
    EXPECT_EQ(SCENE, server.NextFrame().value_or("<none>"));
  } else {
    Handshake();
    for (int i = 0; i < GetParam().cyclesBeforeClose; ++i) EXPECT_EQ("(syn)", Cycle());
  }
  ASSERT_TRUE(server.Close());
  ASSERT_TRUE(WaitForRunEnd());
  runner.join();
  EXPECT_EQ(GetParam().runError, runError);
  EXPECT_FALSE(agent.WM().running);
  agent.Finalize();  // a second join returns at once
}

INSTANTIATE_TEST_SUITE_P(, AgentServerClose,
                         ::testing::Values(CloseCase{"BeforeTheFirstPerception", -1,
                                                     "The server closed the connection before its first perception"},
                                           CloseCase{"AfterTheHandshake", 0, ""}, CloseCase{"WhilePlaying", 3, ""}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST_F(AgentOnFakeServer, ExceptionFromThinkReachesTheCallerOnlyAfterEveryThreadIsJoined) {
  agent.ThrowAtThink(2);
  StartAgent(true);
  Handshake();
  for (int i = 0; i < 50 && agent.Thinks() < 2; ++i) {
    server.Send(Perception(next++));
    agent.WaitForThinks(agent.Thinks() + 1, 1.0);
  }
  // The server keeps silent: Run must end the receive in progress itself.
  ASSERT_TRUE(WaitForRunEnd());
  runner.join();
  EXPECT_EQ("think failed", runError);
  EXPECT_FALSE(agent.WM().running);
  EXPECT_TRUE(server.WaitForClientClose());
}

// A sync-mode server counts a new robot as answered for its first cycles, so
// perceptions pile up while the agent starts. It then waits for a "(syn)" after the
// latest of them, with no time-out: without one every player and the monitor stop.
TEST(BaseAgentSyncStart, PerceptionsPiledUpAtTheStartAreAnsweredWithSyn) {
  FakeServer server;
  constexpr int ROUNDS = 50;
  int answered = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CountingAgent agent;
    agent.SetSyncMode(true);
    agent.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection(round + 1));
    FakeServer::Script script;
    script.pileUpAtStart = 4;  // then one per "(syn)"
    for (int k = 1; k <= 6; ++k) script.perceptions.push_back(Perception(k));
    ASSERT_TRUE(server.Play(script));
    std::thread run([&] {
      try {
        agent.Run(false);
      } catch (const std::exception&) {
      }
    });
    // The init carries a "(syn)" of its own; the piled-up ones need one after it.
    if (server.NextFrameContaining("(init", 2.0) && server.NextFrameContaining("(syn)", 2.0)) ++answered;
    server.Close();
    run.join();
  }
  EXPECT_EQ(ROUNDS, answered);
}

// The server's grace for a new robot counts cycles from the connection: with other
// robots keeping it stepping fast, it is over before the first perception goes out, and
// the server waits for a "(syn)" answering that one, as this script does.
TEST(BaseAgentSyncStart, TheFirstPerceptionIsAnsweredWithTheInitAndSyn) {
  FakeServer server;
  CountingAgent agent;
  agent.SetSyncMode(true);
  agent.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
  ASSERT_TRUE(server.WaitForConnection());
  FakeServer::Script script;
  for (int k = 1; k <= 5; ++k) script.perceptions.push_back(Perception(k));
  ASSERT_TRUE(server.Play(script));
  agent.Initialize(false);
  EXPECT_TRUE(server.WaitForScriptEnd()) << "the server was left waiting after perception "
                                         << server.PerceptionsSent();
  EXPECT_TRUE(server.NextFrameContaining("(syn)"));
  const auto frames = server.Frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(std::string(INIT) + "(syn)", frames[1]);
  agent.Stop();
  agent.Finalize();
}

// When the server's grace is over before the robot is built, it sends the first
// perception only after a "(syn)" from the new robot. In real-time mode nothing but the
// scene goes out before it.
class AgentWaitingForItsFirstPerception : public AgentOnFakeServer, public ::testing::WithParamInterface<bool> {};

TEST_P(AgentWaitingForItsFirstPerception, SaysSynUntilItComesInSyncModeOnly) {
  const bool syncMode = GetParam();
  StartAgent(syncMode);
  EXPECT_EQ(SCENE, server.NextFrame().value_or("<none>"));
  if (syncMode) {
    EXPECT_EQ("(syn)", server.NextFrame().value_or("<none>"));
    EXPECT_EQ("(syn)", server.NextFrame().value_or("<none>"));
  } else {
    EXPECT_EQ(std::nullopt, server.NextFrame(0.3));
  }
  ASSERT_TRUE(server.Send(Perception(1)));
  EXPECT_EQ(std::string(INIT) + (syncMode ? "(syn)" : ""), server.NextFrameContaining("(init").value_or("<none>"));
  next = 2;
  if (syncMode) {
    EXPECT_EQ("(syn)", Cycle());
  }
}

INSTANTIATE_TEST_SUITE_P(, AgentWaitingForItsFirstPerception, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Sync" : "RealTime"; });

// A sync-mode server frozen by another player never sends again. The trainers' way
// out, Stop and then Finalize, must end the agent all the same, and soon.
TEST(BaseAgentStop, StopAndFinalizeEndTheAgentAgainstASilentServer) {
  FakeServer server;
  CountingAgent agent;
  agent.SetSyncMode(true);
  agent.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
  ASSERT_TRUE(server.WaitForConnection());
  FakeServer::Script script;
  for (int k = 1; k <= 10; ++k) script.perceptions.push_back(Perception(k));
  script.pileUpAtStart = 2;
  ASSERT_TRUE(server.Play(script));
  agent.Initialize(false);
  ASSERT_TRUE(server.WaitForScriptEnd());
  // Up to the answer to the tenth: the agent has taken in every perception and waits.
  for (int answers = 0; answers < 9; ++answers) ASSERT_TRUE(server.NextFrameContaining("(syn)"));

  LogCapture log({2});
  const auto start = std::chrono::steady_clock::now();
  auto stopped = std::async(std::launch::async, [&] {
    agent.Stop();
    agent.Finalize();
  });
  const bool ended = stopped.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "Stop and Finalize waited for the server";
  if (!ended) server.Close();  // lets a failing stop end, so the test can
  stopped.get();
  RecordProperty("stop_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count()));
  EXPECT_FALSE(agent.WM().running);
  EXPECT_EQ(std::nullopt, agent.WM().LinkFailure());
  EXPECT_FALSE(log.Contains("Oh!")) << "a stop is no error: " << log.Text();
}

// Stops at random moments, from each side, then reconnects and starts again, as the
// trainers do: every loop must end whichever side of the last broadcast it waits on.
// A watchdog turns a hang into a failure.
TEST(BaseAgentRestart, StoppingAndRestartingAtRandomMomentsNeverHangs) {
  FakeServer server;
  FakeServer::Script script;
  script.pacing = FakeServer::Script::Pacing::TIMED;
  script.interval = std::chrono::milliseconds(2);
  for (int k = 1; k <= 20000; ++k) script.perceptions.push_back(Perception(k));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr int ROUNDS = 40;

  CountingAgent agent;
  std::string failure;  // written by the worker, read after it ended
  std::promise<void> finished;
  std::thread worker([&] {
    try {
      agent.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
      for (int round = 0; round < ROUNDS && failure.empty(); ++round) {
        if (!server.WaitForConnection(round + 1) || !server.Play(script)) {
          failure = "no connection in round " + std::to_string(round);
          break;
        }
        const auto delay = std::chrono::microseconds(random() % 5000);
        const unsigned how = random() % 3;
        if (how == 1) {
          // As a trainer: start, stop, join.
          agent.Initialize(false);
          std::this_thread::sleep_for(delay);
          agent.Stop();
          agent.Finalize();
        } else {
          // Run on its own thread, ended by a stop (0) or by the server closing (2).
          std::string runError;
          std::thread run([&] {
            try {
              agent.Run(false);
            } catch (const std::exception& e) {
              runError = e.what();
            }
          });
          agent.WaitForThinks(agent.Thinks() + 1, 20);
          std::this_thread::sleep_for(delay);
          if (how == 0) {
            agent.Stop();
          } else {
            server.Close();
          }
          run.join();
          if (!runError.empty()) failure = "Run threw: " + runError;
        }
        agent.ReConnect();
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
    finished.set_value();
  });
  if (finished.get_future().wait_for(std::chrono::seconds(240)) != std::future_status::ready) {
    ADD_FAILURE() << "stopping and restarting the agent hung (seed " << seed << ")";
    std::abort();  // a hung thread cannot be joined; do not hang the suite
  }
  worker.join();
  EXPECT_EQ("", failure);
}

}  // namespace
