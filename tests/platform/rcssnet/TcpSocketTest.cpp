/*
 * Checks address resolution, the TCP socket's life cycle and the streams built on it, over real
 * loopback connections. FakeServer plays the peer, while RefusingPort supplies an address where
 * connecting fails. The tests wait for the server or the socket to reach a known state before they
 * act on it, because the two ends run independently.
 */
#include "rcssnet/TcpSocket.h"

#include "rcssnet/SocketError.h"
#include "rcssnet/SocketStream.h"
#include "support/FakeServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>

namespace {

// A port bound but not listening, held for the test's life so nothing else takes it:
// connecting there is refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one, and getsockname below reads back which it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

rcss::net::Addr Loopback(std::uint16_t port) { return rcss::net::Addr(port, "127.0.0.1"); }

// Waits until the peer's reset or close has reached the socket.
bool WaitForHangUp(int fd) {
  // Only POLLIN is requested, but poll also reports hang-ups and errors unasked. A timeout after
  // 20 seconds returns 0 and so counts as failure.
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 20000) == 1;
}

}  // namespace

TEST(Addr, ResolvesNamesAndDottedAddresses) {
  const rcss::net::Addr dotted(3100, "127.0.0.1");
  EXPECT_EQ("127.0.0.1:3100", dotted.toString());
  EXPECT_EQ(3100, dotted.port());
  EXPECT_EQ(dotted, rcss::net::Addr(3100, "localhost"));
  EXPECT_NE(dotted, rcss::net::Addr(3101, "127.0.0.1"));
}

TEST(Addr, AHostThatDoesNotResolveThrowsAStandardExceptionNamingIt) {
  // The .invalid domain is reserved and never resolves. For the empty host the message must still
  // contain a pair of quotes with nothing between them.
  for (const char* host : {"", "no-such-host.invalid"}) {
    SCOPED_TRACE(host);
    try {
      rcss::net::Addr(3100, host);
      FAIL() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(std::string("'") + host + "'")) << e.what();
    }
  }
}

// A new socket is open but not connected, and asking for its peer then throws. After close, send
// reports -1 instead of throwing, and open is called before the next connect.
TEST(TCPSocket, ConnectsReportsItsPeerAndReopensForASecondConnection) {
  FakeServer server;
  rcss::net::TCPSocket socket;
  EXPECT_TRUE(socket.isOpen());
  EXPECT_FALSE(socket.isConnected());
  EXPECT_THROW(socket.getPeer(), rcss::net::SocketError);

  socket.connect(Loopback(server.Port()));
  EXPECT_TRUE(socket.isConnected());
  EXPECT_EQ(Loopback(server.Port()), socket.getPeer());
  ASSERT_TRUE(server.WaitForConnection(1));

  socket.close();
  EXPECT_FALSE(socket.isOpen());
  EXPECT_FALSE(socket.isConnected());
  EXPECT_EQ(-1, socket.send("x", 1));
  EXPECT_TRUE(server.WaitForClientClose());

  socket.open();
  socket.connect(Loopback(server.Port()));
  // The argument counts connections since the server started, so the second connect waits for 2.
  EXPECT_TRUE(server.WaitForConnection(2));
}

TEST(TCPSocket, ConnectingWhereNothingListensThrowsNamingTheAddress) {
  RefusingPort port;
  rcss::net::TCPSocket socket;
  try {
    socket.connect(Loopback(port.Port()));
    FAIL() << "no exception";
  } catch (const rcss::net::SocketError& e) {
    EXPECT_EQ("Cannot connect to " + Loopback(port.Port()).toString() + ": Connection refused",
              std::string(e.what()));
  }
  EXPECT_FALSE(socket.isConnected());
}

TEST(TCPSocket, SendingToAPeerThatHasGoneFailsWithoutABrokenPipeSignal) {
  FakeServer server;
  rcss::net::TCPSocket socket;
  socket.connect(Loopback(server.Port()));
  ASSERT_TRUE(server.WaitForConnection());
  ASSERT_TRUE(server.Reset());
  // Without this wait the calls below could run before the reset arrives, and the send might still
  // succeed into the kernel's buffer.
  ASSERT_TRUE(WaitForHangUp(socket.getFD()));
  char byte = 0;
  // This failing read also takes the pending reset error off the socket, which is why the send
  // after it reports EPIPE and not ECONNRESET.
  EXPECT_EQ(-1, socket.recv(&byte, 1));
  // Without MSG_NOSIGNAL this write would raise SIGPIPE and end the test program.
  EXPECT_EQ(-1, socket.send("(syn)", 5));
  EXPECT_EQ(EPIPE, errno);
}

TEST(SocketStreams, CarryBytesBothWaysAndShowTheEndOfTheStream) {
  FakeServer server;
  rcss::net::TCPSocket socket;
  socket.connect(Loopback(server.Port()));
  rcss::net::SocketReader in(socket);
  rcss::net::SocketWriter out(socket);

  // More than one buffer in one message: the writer hands over every byte in order.
  const std::string big(20000, 'b');
  out << FakeServer::Frame(big) << FakeServer::Frame("tail");
  // The frames may still sit in the writer's buffer until the flush, and the server would wait for
  // them in vain.
  out.flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(big, server.NextFrame().value_or(""));
  EXPECT_EQ("tail", server.NextFrame().value_or(""));

  ASSERT_TRUE(server.SendSplit("split apart", 4));
  ASSERT_TRUE(server.SendRaw("rest"));
  // The frame is a 4-byte prefix plus the 11 characters of "split apart", followed by the 4 of
  // "rest": 19 bytes. The read must keep collecting across separate arrivals until it has them
  // all.
  std::string received(4 + 11 + 4, '\0');
  ASSERT_TRUE(in.read(&received[0], static_cast<std::streamsize>(received.size())));
  EXPECT_EQ(FakeServer::Frame("split apart") + "rest", received);

  ASSERT_TRUE(server.Close());
  char byte = 0;
  // All sent bytes were consumed above, so this read meets the close itself and must set eof.
  EXPECT_FALSE(in.read(&byte, 1));
  EXPECT_TRUE(in.eof());
}

TEST(SocketStreams, ResetDropsWhatIsBufferedAndClearsTheErrorState) {
  FakeServer server;
  rcss::net::TCPSocket socket;
  socket.connect(Loopback(server.Port()));
  rcss::net::SocketReader in(socket);
  ASSERT_TRUE(server.SendRaw("abcdef"));
  char byte = 0;
  ASSERT_TRUE(in.get(byte));
  EXPECT_EQ('a', byte);
  // One small write arrives in one piece on loopback: the rest waits in the buffer.
  ASSERT_EQ(5, in.rdbuf()->in_avail());
  in.setstate(std::ios::failbit);

  // Five bytes, "bcdef", are dropped here. If they survived, the next get would return 'b' instead
  // of 'X'; if failbit survived, it would extract nothing.
  in.reset();
  EXPECT_TRUE(in.good());
  EXPECT_EQ(0, in.rdbuf()->in_avail());
  ASSERT_TRUE(server.SendRaw("X"));
  ASSERT_TRUE(in.get(byte));
  EXPECT_EQ('X', byte);
}

TEST(SocketStreams, ShutdownEndsAReadBlockedInAnotherThread) {
  FakeServer server;
  rcss::net::TCPSocket socket;
  socket.connect(Loopback(server.Port()));
  rcss::net::SocketReader in(socket);
  // Declared after the stream, socket and server, so it is destroyed first: the destructor of a
  // future from std::async waits for its thread, which still uses them.
  std::future<bool> reader = std::async(std::launch::async, [&in] {
    char byte = 0;
    return static_cast<bool>(in.read(&byte, 1));
  });
  ASSERT_TRUE(server.WaitForConnection());
  // The reader may not have reached its read yet. The result is the same either way, since a read
  // begun after the shutdown also ends without a byte.
  socket.shutdown();
  if (reader.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    server.Close();  // unblock the reader so the test can end
    FAIL() << "shutdown did not wake the reader";
  }
  EXPECT_FALSE(reader.get());
}
