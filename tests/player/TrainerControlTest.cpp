/*
 * Runs a TrainerControl against an in-process FakeServer and checks both directions of the link.
 * Commands are compared as the exact text the server receives, in the order they were called. Read
 * is checked to consume messages until the peer closes and then to throw, and construction alone
 * is checked to open no connection.
 */
#include "player/TrainerControl.h"
#include "rcssnet/Addr.h"
#include "support/FakeServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

TEST(TrainerControl, SendsItsCommandsAsFrames) {
  FakeServer server;
  TrainerControl control(server.Port());
  control.Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));

  control.MoveAgent(Vector3D(3, 4, 5));
  control.MoveAgent(Vector3D());
  control.KickOff();
  control.MoveBall(Vector3D(1, 2, 0.5f), Vector3D(0, 0, 0));
  // At six significant digits 1e7 needs an exponent and becomes 1e+07, while -1.5 and 0.25 print
  // without padding zeros.
  control.MoveBall(Vector3D(-1.5f, 0, 0.042f), Vector3D(-2, 1e7f, 0.25f));

  const std::string agent = "(agent (unum 1)(team Left)(pos -5 -5 5))";
  EXPECT_EQ(40u, agent.size());
  EXPECT_EQ(agent, server.NextFrame().value_or("<none>"));
  EXPECT_EQ(agent, server.NextFrame().value_or("<none>")) << "the position is not used";
  EXPECT_EQ("(kickOff Left)", server.NextFrame().value_or("<none>"));
  EXPECT_EQ("(ball (pos 1 2 0.5)(vel 0 0 0))", server.NextFrame().value_or("<none>"));
  // Floats widened to double: 0.042f is not 0.042, but six significant digits hide it.
  EXPECT_EQ("(ball (pos -1.5 0 0.042)(vel -2 1e+07 0.25))", server.NextFrame().value_or("<none>"));
}

TEST(TrainerControl, ReadDiscardsEveryFrameUntilThePeerCloses) {
  FakeServer server;
  TrainerControl control(server.Port());
  // No Connect comes first: Read opens the connection itself. It blocks, so it runs on its own
  // thread.
  std::future<void> reading = std::async(std::launch::async, [&control] { control.Read(); });
  ASSERT_TRUE(server.WaitForConnection(1));

  ASSERT_TRUE(server.Send("(time (now 1))"));
  ASSERT_TRUE(server.Send(std::string(7000, 'x')));  // longer than any message: drained
  // An empty message must not pass for the end of the stream.
  ASSERT_TRUE(server.Send(""));
  ASSERT_TRUE(server.Send("(time (now 2))"));
  EXPECT_EQ(std::future_status::timeout, reading.wait_for(std::chrono::milliseconds(200)))
      << "Read must go on while the server keeps the link open";

  ASSERT_TRUE(server.Close());
  ASSERT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(20)));
  // get() rethrows here what Read threw on its thread.
  EXPECT_THROW(reading.get(), std::exception);
  EXPECT_TRUE(server.Frames().empty()) << "Read sends nothing";
}

TEST(TrainerControl, ConstructionDoesNotConnect) {
  FakeServer server;
  { TrainerControl control(server.Port()); }
  EXPECT_FALSE(server.WaitForConnection(1, 0.2));
}
