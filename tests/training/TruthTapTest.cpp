// The tap the trainers' server tests put between the player and the real server. It
// must open its server link late enough for a sync-mode server to build the robot,
// and keep the server's position from the player.
#include "support/TruthTap.h"

#include "rcssnet/Addr.h"
#include "rcssnet/TcpSocket.h"
#include "support/FakeServer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const std::string SCENE = "(scene rsg/agent/nao/nao.rsg)";

// One agent's link to the tap, driven by hand, its reads limited to 20 s.
class Agent {
 public:
  explicit Agent(std::uint16_t port) {
    const timeval timeout{20, 0};
    setsockopt(socket_.getFD(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    socket_.connect(rcss::net::Addr(port, FakeServer::Host()));
  }

  bool SendRaw(const std::string& bytes) {
    return socket_.send(bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // The next frame's payload; nullopt on a timeout or a closed link.
  std::optional<std::string> Receive() {
    const std::optional<std::string> header = ReadExactly(4);
    if (!header) return std::nullopt;
    return ReadExactly(LoopbackListener::ReadLength(*header));
  }

 private:
  std::optional<std::string> ReadExactly(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t done = 0; done < count;) {
      const ssize_t n = socket_.recv(&bytes[done], count - done);
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    return bytes;
  }

  rcss::net::TCPSocket socket_;
};

}  // namespace

TEST(TruthTap, OpensTheServerLinkOnlyOnceTheAgentsFirstFrameIsCompleteAndSendsItAtOnce) {
  FakeServer server;
  TruthTap tap(server.Port());
  const std::string scene = FakeServer::Frame(SCENE);
  const std::string otherScene = "(scene rsg/agent/nao/nao_hetero.rsg 1)";

  // The first agent's scene stops half way. The second agent connects after it, so the
  // tap has seen the first agent's connection and bytes by the time it handles the
  // second's whole scene.
  Agent slow(tap.Port());
  ASSERT_TRUE(slow.SendRaw(scene.substr(0, 10)));
  Agent quick(tap.Port());
  ASSERT_TRUE(quick.SendRaw(FakeServer::Frame(otherScene)));
  ASSERT_TRUE(server.WaitForConnection(1));
  EXPECT_EQ(std::optional<std::string>(otherScene), server.NextFrame());
  EXPECT_EQ(1, server.ConnectionCount()) << "a link opened before its agent's first frame was complete";

  ASSERT_TRUE(slow.SendRaw(scene.substr(10)));
  ASSERT_TRUE(server.WaitForConnection(2));
  EXPECT_EQ(std::optional<std::string>(SCENE), server.NextFrame());
  EXPECT_EQ(std::vector<std::string>{otherScene}, server.Frames(0));
}

TEST(TruthTap, RelaysBothWaysAfterTheFirstFrameAndTakesTheServersPositionOut) {
  FakeServer server;
  TruthTap tap(server.Port());
  Agent agent(tap.Port());
  // The scene and the next frame in one write: both go out when the link opens.
  const std::string init = "(init (unum 0)(teamname Test))(syn)";
  ASSERT_TRUE(agent.SendRaw(FakeServer::Frame(SCENE) + FakeServer::Frame("(syn)")));
  ASSERT_TRUE(server.WaitForConnection());
  EXPECT_EQ(std::optional<std::string>(SCENE), server.NextFrame());
  EXPECT_EQ(std::optional<std::string>("(syn)"), server.NextFrame());

  ASSERT_TRUE(server.SendCoalesced({"(time (now 12.34))(See (mypos 1.50 -2.25 0.47)(B (pol 3.02 -17.64 -9.24)))",
                                    "(time (now 12.36))(GS (t 0.00) (pm BeforeKickOff))"}));
  EXPECT_EQ(std::optional<std::string>("(time (now 12.34))(See (B (pol 3.02 -17.64 -9.24)))"), agent.Receive());
  EXPECT_EQ(std::optional<std::string>("(time (now 12.36))(GS (t 0.00) (pm BeforeKickOff))"), agent.Receive());
  const std::vector<TruthTap::Truth> truths = tap.Truths();
  ASSERT_EQ(1u, truths.size());
  EXPECT_DOUBLE_EQ(12.34, truths[0].time);
  EXPECT_DOUBLE_EQ(1.50, truths[0].x);
  EXPECT_DOUBLE_EQ(-2.25, truths[0].y);
  EXPECT_DOUBLE_EQ(0.47, truths[0].z);

  ASSERT_TRUE(agent.SendRaw(FakeServer::Frame(init)));
  EXPECT_EQ(std::optional<std::string>(init), server.NextFrame());
}
