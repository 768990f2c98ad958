#include "runtime/link/ConnectionManager.h"

#include "rcssnet/SocketError.h"
#include "runtime/link/LinkError.h"
#include "runtime/link/ParseTree.h"
#include "support/FakeServer.h"
#include "support/LogCapture.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <ios>
#include <memory>
#include <string>
#include <vector>

namespace {

// A client link connected to its own fake server.
struct Linked {
  FakeServer server;
  ConnectionManager link;
  Linked() {
    link.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    EXPECT_TRUE(server.WaitForConnection());
  }
};

}  // namespace

TEST(ConnectionManager, SendFramesEachMessageWithItsBigEndianLength) {
  Linked l;
  LogCapture log({5});
  l.link.Send("(scene rsg/agent/nao/nao.rsg)");
  l.link.Send("");
  l.link.Send(std::string(300, 'x'));
  l.link.Send("(syn)");
  // The server splits frames by their lengths alone, so an empty message that wrote
  // anything but four zero bytes would shift every later frame.
  for (const std::string& expected :
       {std::string("(scene rsg/agent/nao/nao.rsg)"), std::string(), std::string(300, 'x'), std::string("(syn)")}) {
    EXPECT_EQ(expected, l.server.NextFrame().value_or("<none>"));
  }
  EXPECT_TRUE(log.Contains("Sending: (scene rsg/agent/nao/nao.rsg)\n"));
}

TEST(ConnectionManager, ReceiveReturnsEachFrameWhateverItsSizeOrHowItArrives) {
  Linked l;
  const std::string full(ConnectionManager::MAX_MESSAGE_SIZE, 'f');
  const std::string withZero("(say a)\0(hidden)", 16);
  ASSERT_TRUE(l.server.Send(""));
  ASSERT_TRUE(l.server.Send(full));
  ASSERT_TRUE(l.server.Send(withZero));
  ASSERT_TRUE(l.server.SendSplit("(time (now 1.00))", 5));
  ASSERT_TRUE(l.server.SendCoalesced({"(time (now 1.02))", "(time (now 1.04))"}));
  EXPECT_EQ("", l.link.Receive());
  EXPECT_EQ(full, l.link.Receive());
  EXPECT_EQ("(say a)", l.link.Receive());  // text ends at a zero byte
  EXPECT_EQ("(time (now 1.00))", l.link.Receive());
  EXPECT_EQ("(time (now 1.02))", l.link.Receive());
  EXPECT_EQ("(time (now 1.04))", l.link.Receive());
}

TEST(ConnectionManager, ReceiveLogsEachMessageAtLevelFive) {
  Linked l;
  LogCapture log({5});
  ASSERT_TRUE(l.server.Send(""));
  ASSERT_TRUE(l.server.Send("(GS (t 0))"));
  l.link.Receive();
  l.link.Receive();
  EXPECT_TRUE(log.Contains("Received: \nReceived: (GS (t 0))\n")) << log.Text();
}

TEST(ConnectionManager, ARecordedGameSentInOneWriteArrivesFrameByFrameAndParses) {
  // Real server messages of every size the recordings hold, back to back: most frame
  // headers and payloads then straddle a refill of the 8192-byte input buffer.
  Linked l;
  const std::vector<std::string> messages = FakeServer::LoadPerceptions(
      std::string(VENDRIK_FIXTURE_DIR) + "/perceptions/players-and-hear.txt");
  ASSERT_EQ(123u, messages.size());
  // Sent from another thread, so a small socket buffer cannot stall the test.
  std::future<bool> sent =
      std::async(std::launch::async, [&] { return l.server.SendCoalesced(messages); });
  LogCapture log({2});
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    const std::string received = l.link.Receive();
    ASSERT_EQ(messages[i], received);
    ParseTree tree;
    unsigned position = 0;
    tree.Parse(received, position);
    EXPECT_TRUE(tree.valid);
    EXPECT_EQ(received.size() + 1, position);
  }
  EXPECT_TRUE(sent.get());
  EXPECT_FALSE(log.Contains("Incorrect message size!"));
}

TEST(ConnectionManager, OversizedFrameIsDroppedAndTheNextFrameArrivesIntact) {
  Linked l;
  LogCapture log({2});
  ASSERT_TRUE(l.server.Send(std::string(ConnectionManager::MAX_MESSAGE_SIZE + 1, '(')));
  ASSERT_TRUE(l.server.Send(std::string(100000, ')')));
  ASSERT_TRUE(l.server.Send("(time (now 2.00))"));
  EXPECT_EQ("", l.link.Receive());
  EXPECT_EQ("", l.link.Receive());
  EXPECT_EQ("(time (now 2.00))", l.link.Receive());
  // Other tests may have left more levels enabled: count only this line.
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "Incorrect message size!")) << log.Text();
}

// A sync-mode server sends nothing more until the oversized frame is answered, so the
// drop must not wait for a byte of the next frame.
TEST(ConnectionManager, OversizedFrameIsDroppedWithoutWaitingForTheNextFrame) {
  Linked l;
  ASSERT_TRUE(l.server.Send(std::string(ConnectionManager::MAX_MESSAGE_SIZE + 1, '(')));
  std::future<std::string> received = std::async(std::launch::async, [&] { return l.link.Receive(); });
  const bool returned =
      received.wait_for(std::chrono::duration<double>(FakeServer::DEFAULT_TIMEOUT_S)) == std::future_status::ready;
  if (!returned) {
    ASSERT_TRUE(l.server.Send("(unblock)"));  // lets the stuck receive end
  }
  EXPECT_TRUE(returned) << "the oversized frame was held until the next one arrived";
  EXPECT_EQ("", received.get());
}

TEST(ConnectionManager, ALengthBeyondAnyMessageBreaksTheLinkForGood) {
  Linked l;
  LogCapture log({2});
  ASSERT_TRUE(l.server.SendRaw(FakeServer::Header(0xFFFFFFF0u) + "(junk)"));
  ASSERT_TRUE(l.server.Send("(time (now 3.00))"));
  EXPECT_THROW(l.link.Receive(), LinkError);
  EXPECT_THROW(l.link.Receive(), std::ios_base::failure);
  EXPECT_TRUE(log.Contains("Incorrect message size!"));
}

// A peer that is no simulation server answers with text, whose first four bytes read
// as a length of gigabytes. The error shows what arrived, not the stream library's words.
TEST(ConnectionManager, APeerThatSendsNoFramesIsNamedByWhatItSent) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::string NO_SERVER = "the peer is no simulation server";
  const Case cases[] = {
      {"an HTTP answer", "HTTP/1.1 400 Bad Request\r\n\r\n",
       "Received \"HTTP/1.1 400 Bad Request\\r\\n\\r\\n\", which is no frame (length 1213486160): " + NO_SERVER},
      {"an unframed perception", "(time (now 1.00))",
       "Received \"(time (now 1.00))\", which is no frame (length 678717805): " + NO_SERVER},
      {"binary bytes, cut at 80", std::string("\xff\x01") + std::string(100, 'a'),
       "Received \"\\xff\\x01" + std::string(78, 'a') + "...\", which is no frame (length 4278280545): " +
           NO_SERVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Linked l;
    LogCapture quiet({2});
    ASSERT_TRUE(l.server.SendRaw(c.bytes));
    try {
      l.link.Receive();
      ADD_FAILURE() << "no error";
    } catch (const LinkError& e) {
      EXPECT_EQ(LinkError::Kind::BROKEN, e.kind());
      EXPECT_EQ(c.text, e.what());
    }
  }
}

TEST(ConnectionManager, PeerEndingTheConnectionMakesReceiveThrowAndSendHarmless) {
  struct Case {
    const char* name;
    bool reset;
    std::string pending;  // bytes sent before the end: none, half a header, half a payload
    LinkError::Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {"close", false, "", LinkError::Kind::CLOSED, "The server closed the connection"},
      {"reset", true, "", LinkError::Kind::CLOSED, "The server closed the connection"},
      {"close inside a header", false, std::string(2, '\0'), LinkError::Kind::BROKEN,
       "The server closed the connection inside a frame's length"},
      {"close inside a payload", false, FakeServer::Header(50) + "(time", LinkError::Kind::BROKEN,
       "The server closed the connection inside a frame of 50 bytes"},
      {"close inside a dropped frame", false, FakeServer::Header(7000) + "((((", LinkError::Kind::BROKEN,
       "The server closed the connection inside a frame of 7000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Linked l;
    if (!c.pending.empty()) {
      ASSERT_TRUE(l.server.SendRaw(c.pending));
    }
    ASSERT_TRUE(c.reset ? l.server.Reset() : l.server.Close());
    try {
      l.link.Receive();
      ADD_FAILURE() << "no error";
    } catch (const LinkError& e) {
      EXPECT_EQ(c.kind, e.kind());
      EXPECT_STREQ(c.text, e.what());
    }
    // The first write into a closed connection draws a reset, the next one a broken
    // pipe; neither may end the process.
    for (int i = 0; i < 3; ++i) l.link.Send("(syn)");
    EXPECT_THROW(l.link.Receive(), std::ios_base::failure);
  }
}

TEST(ConnectionManager, ReconnectReadsOnlyTheNewConnection) {
  Linked l;
  // Two frames arrive in one piece; reading the first leaves the second buffered.
  ASSERT_TRUE(l.server.SendCoalesced({"(old 1)", "(old 2)"}));
  EXPECT_EQ("(old 1)", l.link.Receive());
  ASSERT_TRUE(l.server.Reset());

  l.link.Reconnect();
  ASSERT_TRUE(l.server.WaitForConnection(2));
  EXPECT_FALSE(l.link.IsReconnecting());
  ASSERT_TRUE(l.server.Send("(new 1)"));
  EXPECT_EQ("(new 1)", l.link.Receive());
  l.link.Send("(scene rsg/agent/nao/nao.rsg)");
  EXPECT_EQ("(scene rsg/agent/nao/nao.rsg)", l.server.NextFrame().value_or("<none>"));
}

TEST(ConnectionManager, ReconnectAfterTheLinkBrokeClearsTheStreamError) {
  Linked l;
  ASSERT_TRUE(l.server.Close());
  EXPECT_THROW(l.link.Receive(), std::ios_base::failure);

  l.link.Reconnect();
  ASSERT_TRUE(l.server.WaitForConnection(2));
  ASSERT_TRUE(l.server.Send("(fresh)"));
  EXPECT_EQ("(fresh)", l.link.Receive());
}

TEST(ConnectionManager, FailedReconnectThrowsAndLeavesNoSilentlyIdleLink) {
  auto server = std::make_unique<FakeServer>();
  ConnectionManager link;
  link.Connect(rcss::net::Addr(server->Port(), FakeServer::Host()));
  ASSERT_TRUE(server->WaitForConnection());
  server.reset();  // nothing listens any more

  EXPECT_THROW(link.Reconnect(), rcss::net::SocketError);
  EXPECT_FALSE(link.IsReconnecting());
  // Receive fails at once instead of returning empty messages for ever.
  EXPECT_THROW(link.Receive(), std::ios_base::failure);
  link.Send("(syn)");
  EXPECT_THROW(link.Reconnect(), rcss::net::SocketError);
}

TEST(ConnectionManager, ReconnectBeforeAnyConnectThrows) {
  ConnectionManager link;
  EXPECT_THROW(link.Reconnect(), rcss::net::SocketError);
  EXPECT_FALSE(link.IsReconnecting());
}

TEST(ConnectionManager, ShutdownEndsAReceiveBlockedInAnotherThread) {
  Linked l;
  std::future<void> receiving = std::async(std::launch::async, [&l] { l.link.Receive(); });
  l.link.Shutdown();
  if (receiving.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    l.server.Close();  // unblock the receiver so the test can end
    FAIL() << "Shutdown did not wake the receiver";
  }
  EXPECT_THROW(receiving.get(), std::ios_base::failure);
}

TEST(ConnectionManager, FollowsAServerInSyncModeOnePerceptionPerSyn) {
  Linked l;
  FakeServer::Script script;
  script.perceptions = {"(time (now 1.00))", "(time (now 1.02))", "(time (now 1.04))"};
  script.pacing = FakeServer::Script::Pacing::PER_SYN;
  script.closeWhenDone = true;
  ASSERT_TRUE(l.server.Play(script));

  l.link.Send("(scene rsg/agent/nao/nao.rsg)");  // the first frame starts the script
  EXPECT_EQ("(time (now 1.00))", l.link.Receive());
  l.link.Send("(init (unum 0)(teamname T))");
  ASSERT_TRUE(l.server.NextFrameContaining("(init"));
  EXPECT_EQ(1u, l.server.PerceptionsSent()) << "a frame without (syn) released a perception";
  l.link.Send("(syn)");
  EXPECT_EQ("(time (now 1.02))", l.link.Receive());
  l.link.Send("(he1 0.00)(syn)");
  EXPECT_EQ("(time (now 1.04))", l.link.Receive());
  EXPECT_TRUE(l.server.WaitForScriptEnd());
  EXPECT_THROW(l.link.Receive(), std::ios_base::failure);  // closed when done
}

TEST(ConnectionManager, FollowsATimedScriptLoadedFromAFile) {
  TempDir dir;
  const std::string file =
      dir.Write("game.txt", "(time (now 5.00))(GS (t 0.00))\r\n\n(time (now 5.02))\n(time (now 5.04))");
  Linked l;
  FakeServer::Script script;
  script.perceptions = FakeServer::LoadPerceptions(file);
  script.pacing = FakeServer::Script::Pacing::TIMED;
  script.interval = std::chrono::milliseconds(10);
  script.startOnFirstFrame = false;
  ASSERT_TRUE(l.server.Play(script));
  EXPECT_EQ("(time (now 5.00))(GS (t 0.00))", l.link.Receive());
  EXPECT_EQ("(time (now 5.02))", l.link.Receive());
  EXPECT_EQ("(time (now 5.04))", l.link.Receive());
  EXPECT_TRUE(l.server.WaitForScriptEnd());
  EXPECT_EQ(3u, l.server.PerceptionsSent());
}
