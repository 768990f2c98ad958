// The game fixture that the team tests of the player stand on: its relaying of team
// messages must be the real server's, or those tests prove nothing.
#include "support/FakeServer.h"
#include "support/TeamServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A hand-driven client: one blocking socket with a receive timeout.
class Client {
 public:
  Client(std::uint16_t port, std::string team) : team_(std::move(team)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Send(const std::string& payload) {
    const std::string bytes = FakeServer::Frame(payload);
    return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The next perception; empty on a timeout or a closed link.
  std::string Receive() {
    std::string header = ReadExactly(4);
    if (header.size() < 4) return "";
    const auto byte = [&header](int i) { return std::uint32_t{static_cast<unsigned char>(header[i])}; };
    const std::uint32_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    last_ = ReadExactly(length);
    const std::vector<std::string> now = Words("(time (now ");
    if (!now.empty()) cycle_ = static_cast<int>(std::lround((std::stod(now[0]) - 10) / TeamServer::CYCLE_S));
    return last_;
  }
  bool SendScene() { return Send("(scene rsg/agent/nao/nao.rsg)"); }
  bool SendInit() { return Send("(init (unum 0)(teamname " + team_ + "))"); }

  int cycle() const { return cycle_; }
  const std::string& last() const { return last_; }
  const std::string& team() const { return team_; }
  // The words after the first `prefix` in the last perception, up to the next ")".
  std::vector<std::string> Words(const std::string& prefix) const {
    const std::size_t at = last_.find(prefix);
    if (at == std::string::npos) return {};
    const std::size_t start = at + prefix.size();
    std::istringstream in(last_.substr(start, last_.find(')', start) - start));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }
  std::vector<std::string> HearItems() const {
    std::vector<std::string> items;
    for (std::size_t at = last_.find("(hear "); at != std::string::npos; at = last_.find("(hear ", at + 1)) {
      items.push_back(last_.substr(at, last_.find(')', at) + 1 - at));
    }
    return items;
  }

  int initCycle = -1;  // answers only perceptions after this cycle, as the agent does

 private:
  std::string ReadExactly(std::size_t count) {
    std::string bytes;
    char buffer[8192];
    while (bytes.size() < count) {
      const ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
      if (n <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  std::string team_;
  int fd_ = -1;
  bool connected_ = false;
  std::string last_;
  int cycle_ = 0;
};

// Three clients on one game: team Own 1 at (-3, 0) and 2 at (-1.5, 1.5), team Rival 1
// at (-1.5, 0.5) of its own frame, heading 0, as in the recorded game.
class TeamServerGame : public ::testing::Test {
 protected:
  void SetUp() override {
    TeamServer::Options options;
    options.playMode = "PlayOn";
    server = std::make_unique<TeamServer>(options);
    server->SetStartPose("Own", 1, -3, 0, 0);
    server->SetStartPose("Own", 2, -1.5f, 1.5f, -45);
    server->SetStartPose("Rival", 1, -1.5f, 0.5f, 0);
    // All join before any plays, so that nobody waits for the answers of a member
    // that the test does not drive yet.
    for (const char* team : {"Own", "Own", "Rival"}) {
      clients.push_back(std::make_unique<Client>(server->Port(), team));
      ASSERT_TRUE(clients.back()->SendScene());
    }
    for (const auto& c : clients) ASSERT_FALSE(c->Receive().empty());
    for (const auto& c : clients) {
      ASSERT_TRUE(c->SendInit());
      ASSERT_TRUE(server->WaitForMembers(static_cast<std::size_t>(&c - &clients[0]) + 1));
    }
    const std::vector<TeamServer::Member> members = server->Members();
    for (std::size_t i = 0; i < clients.size(); ++i) {
      clients[i]->initCycle = members[i].initCycle;
      cycle = std::max(cycle, members[i].initCycle);
    }
  }

  // Plays the next cycle: every client reads its perception and answers it with "(syn)",
  // after the commands given for it.
  void Step(const std::vector<std::string>& commands = {}) {
    ++cycle;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& c = *clients[i];
      while (c.cycle() < cycle) {
        ASSERT_FALSE(c.Receive().empty()) << c.team() << " got no perception for cycle " << cycle;
        if (c.cycle() <= c.initCycle) continue;
        const std::string extra = c.cycle() == cycle && i < commands.size() ? commands[i] : "";
        ASSERT_TRUE(c.Send(extra + "(syn)"));
      }
    }
  }

  std::unique_ptr<TeamServer> server;
  std::vector<std::unique_ptr<Client>> clients;
  int cycle = 0;
};

}  // namespace

TEST_F(TeamServerGame, MembersGetNumbersAndSidesByTeam) {
  const std::vector<TeamServer::Member> members = server->Members();
  ASSERT_EQ(3u, members.size());
  EXPECT_EQ(1, members[0].unum);
  EXPECT_EQ(2, members[1].unum);
  EXPECT_EQ(1, members[2].unum);
  EXPECT_TRUE(members[0].left);
  EXPECT_FALSE(members[2].left);
  Step();
  Step();
  // Told once, in the first game state after the init.
  EXPECT_EQ(std::string::npos, clients[2]->last().find("(unum"));
}

TEST_F(TeamServerGame, SaysAreHeardTwoCyclesLaterWithTheSpeakersTeamAndDirection) {
  Step({"(say `1245)"});
  const int said = cycle;
  Step();
  for (const auto& c : clients) EXPECT_TRUE(c->HearItems().empty()) << c->team();
  Step();
  const std::string time = clients[0]->Words("(t ").at(0);
  EXPECT_EQ(std::vector<std::string>{"(hear Own " + time + " self `1245)"}, clients[0]->HearItems());
  // Team-mate 2 at (-1.5, 1.5) hears 1 at (-3, 0) behind its right; the opponent at
  // (1.5, -0.5) of the world hears it nearly straight ahead in its own frame.
  EXPECT_EQ(std::vector<std::string>{"(hear Own " + time + " -135.00 `1245)"}, clients[1]->HearItems());
  EXPECT_EQ(std::vector<std::string>{"(hear Own " + time + " -6.34 `1245)"}, clients[2]->HearItems());

  const std::vector<TeamServer::Said> says = server->Says();
  ASSERT_EQ(1u, says.size());
  EXPECT_EQ(said, says[0].cycle);
  EXPECT_EQ("Own", says[0].team);
  EXPECT_EQ(1, says[0].unum);
  EXPECT_EQ("`1245", says[0].text);
}

TEST_F(TeamServerGame, AHearerHearsOneMessagePerTeamEveryTwoCycles) {
  // Both team-mates speak in every cycle; each always hears itself.
  const std::vector<std::string> bothSpeak = {"(say `1100)", "(say `1200)", ""};
  std::vector<int> rivalHeard;
  std::vector<int> ownHeard;  // messages team-mate 1 heard from team-mate 2
  for (int i = 0; i < 10; ++i) {
    Step(bothSpeak);
    if (i < 2) continue;
    rivalHeard.push_back(static_cast<int>(clients[2]->HearItems().size()));
    int fromMate = 0;
    for (const std::string& item : clients[0]->HearItems()) fromMate += item.find("self") == std::string::npos;
    EXPECT_EQ(1 + fromMate, static_cast<int>(clients[0]->HearItems().size()));
    ownHeard.push_back(fromMate);
  }
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}), rivalHeard);
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}), ownHeard);
}

TEST_F(TeamServerGame, LongSaysAreNotRelayedAndOnlyTheFirstWordCounts) {
  Step({"(say 123456789012345678901)", "(say two words)"});
  Step();
  Step();
  EXPECT_EQ(1u, clients[2]->HearItems().size());
  EXPECT_NE(std::string::npos, clients[2]->HearItems()[0].find(" two)"));
}

TEST_F(TeamServerGame, ACycleWaitsForEveryMembersAnswer) {
  Step();
  // Only the first two answer the next perception.
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(clients[i]->Receive().empty());
    ASSERT_TRUE(clients[i]->Send("(syn)"));
  }
  ASSERT_FALSE(clients[2]->Receive().empty());
  const int waiting = clients[2]->cycle();
  EXPECT_FALSE(server->WaitForCycle(waiting + 1, 0.3));
  ASSERT_TRUE(clients[2]->Send("(syn)"));
  EXPECT_TRUE(server->WaitForCycle(waiting + 1));
  EXPECT_EQ(0, server->LateCycles());
}

TEST_F(TeamServerGame, ABeamMovesTheRobotInItsOwnFrame) {
  server->SetBall(Vector3D(0, 0, 0.04f));
  Step({"", "", "(beam -4.00 0.00 0.00)"});
  Step();
  // The rival now stands 4 m behind the centre spot of its own frame, facing it.
  const std::vector<std::string> ball = clients[2]->Words("(B (pol ");
  ASSERT_EQ(3u, ball.size());
  EXPECT_NEAR(std::hypot(4.0, 0.5), std::stod(ball[0]), 1e-3);
  EXPECT_NEAR(0, std::stod(ball[1]), 0.5);
  const std::vector<TeamServer::Beamed> beams = server->Beams();
  ASSERT_EQ(1u, beams.size());
  EXPECT_EQ("Rival", beams[0].team);
  EXPECT_FLOAT_EQ(-4, beams[0].x);
}
