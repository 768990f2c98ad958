// The ball-follower election: the team messages a player says and hears, and the
// election step that turns them into one follower per team.
#include "player/Player.h"

#include "support/FakeServer.h"
#include "support/LogCapture.h"
#include "support/SyntheticView.h"
#include "support/TeamMessageItems.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr float kInf = std::numeric_limits<float>::infinity();

// Team-mate 2 of the left team standing at (-3, 0) facing +y, seeing every post and corner
// flag and the ball 3 m away (camera to ball centre) at field x `ballX`.
void SeeTheBallThreeMetresAway(TestPlayer& p, float ballX) {
  TruePose pose;
  pose.camera = Vector3D(-3, 0, 0.54f);
  pose.headingDeg = 90;
  const SyntheticView view(pose);
  ASSERT_TRUE(p.Feed("(GS (unum 2) (team left))"));
  std::vector<std::string> items;
  for (const char* landmark : {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"}) {
    items.push_back(view.Landmark(landmark));
  }
  items.push_back(view.Ball(Vector3D(ballX, std::sqrt(9.0f - 0.04f - 0.25f), 0.04f)));
  ASSERT_TRUE(p.Feed(view.Message(10, items)));
  ASSERT_NEAR(3.0, p.WM().ball.localPolar.distance, 1e-3);
}

}  // namespace

TEST(BallFollowerCost, IsSaidAsTheKeyAndTheRoundedCostTimesAHundred) {
  TestPlayer p(kTeam);
  p.SaySymbol(FOLLOWER_COST, 3.456f);
  p.SaySymbol(FOLLOWER_COST, kInf);
  p.SaySymbol(FOLLOWER_COST, 0);
  EXPECT_EQ("(say `1346)(say `1inf)(say `10)", p.TakeCommands());
  // The first beam turns the command stream to two decimals; the cost keeps its digits.
  p.Beam(-1, 2, 0);
  p.SaySymbol(FOLLOWER_COST, 3.456f);
  EXPECT_EQ("(beam -1.00 2.00 0.00)(say `1346)", p.TakeCommands());
  // No other kind of message exists.
  p.SaySymbol(static_cast<AuralMessage>(1), 3.456f);
  EXPECT_EQ("", p.TakeCommands());
}

TEST(BallFollowerCost, AddsTwoMetresLevelWithOrBeyondTheBall) {
  // The ball a little behind or a little ahead along the field.
  const struct {
    float ballX;
    const char* said;
  } cases[] = {{-3.2f, "(say `1500)"}, {-2.8f, "(say `1300)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    TestPlayer p(kTeam);
    SeeTheBallThreeMetresAway(p, c.ballX);
    p.SaySymbol(FOLLOWER_COST, p.WM().BallHandlingCost());
    EXPECT_EQ(c.said, p.TakeCommands());
  }
}

TEST(BallFollowerElection, ComparesTheOwnCostWithTheHeardOne) {
  // The ball 3 m away a little beyond (cost 500) or behind (cost 300). A team-mate behind the ball 4.5 m away says 450: the follower beyond the
  // ball yields to it, the one behind does not. Compared by plain distance (300 < 450) the
  // one beyond kept the role as well, and both went for the ball.
  const struct {
    float ballX;
    bool yields;
  } cases[] = {{-3.2f, true}, {-2.8f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ballX);
    TestPlayer p(kTeam);
    SeeTheBallThreeMetresAway(p, c.ballX);
    ASSERT_TRUE(p.Feed("(time (now 10.02))(GS (t 0.00) (pm PlayOn))" + Hear(kTeam, 0, "45.00", "`1450")));
    p.UpdateTeaMInfos();
    ASSERT_EQ(450, p.heardFollowerCost);
    p.isBallFollower = true;
    p.hit = 0;
    EXPECT_EQ(!c.yields, p.AmIBallFollower());
    EXPECT_EQ(!c.yields, p.isBallFollower);
  }
}

TEST(TeamMessages, OnlyTheTeamMatesCostMessagesOfTheRecordingAreTaken) {
  // The recorded robot hears itself, team-mate 2 and the Rival player; before kick-off
  // nothing counts, and in PlayOn only team-mate 2's two messages do ("`1211": 211).
  TestPlayer p(kTeam);
  const std::vector<std::string> lines =
      FakeServer::LoadPerceptions(std::string(VENDRIK_FIXTURE_DIR) + "/perceptions/players-and-hear.txt");
  struct Taken {
    std::size_t line;
    float cost, direction, time;
    bool operator==(const Taken& o) const {
      return line == o.line && cost == o.cost && direction == o.direction && time == o.time;
    }
  };
  std::vector<Taken> taken;
  float cost = p.heardFollowerCost;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    p.Feed(lines[i]);
    p.UpdateTeaMInfos();
    if (p.heardFollowerCost != cost) {
      cost = p.heardFollowerCost;
      taken.push_back({i + 1, cost, p.heardFollowerDirection, p.heardFollowerTime});
    }
  }
  const std::vector<Taken> expected = {{82, 211, 45, 0.36f}, {106, 198, 45, 0.84f}};
  std::string shown;
  for (const Taken& t : taken) {
    shown += " line " + std::to_string(t.line) + ": " + std::to_string(t.cost) + " " +
             std::to_string(t.direction) + " " + std::to_string(t.time);
  }
  EXPECT_TRUE(expected == taken) << shown;
}

TEST(TeamMessages, OfTwoInOneCycleTheLastWins) {
  TestPlayer p(kTeam);
  p.Feed(PlayOn(1, 1.0f, 2, Hear(kTeam, 1.0f, "45.00", "`1300") + Hear(kTeam, 1.0f, "-30.00", "`1200")));
  p.UpdateTeaMInfos();
  EXPECT_EQ(200, p.heardFollowerCost);
  EXPECT_EQ(-30, p.heardFollowerDirection);
  EXPECT_FLOAT_EQ(1.0f, p.heardFollowerTime);
}

TEST(TeamMessages, AMessageWithoutAWholeCostIsSkipped) {
  for (const HeardCostCase& c : kHeardCostCases) {
    SCOPED_TRACE(c.message);
    TestPlayer p(kTeam);
    for (const std::string& perception : c.Perceptions(kTeam)) {
      p.Feed(perception);
      p.UpdateTeaMInfos();
    }
    EXPECT_EQ(c.cost, p.heardFollowerCost);
    EXPECT_EQ(c.direction, p.heardFollowerDirection);
  }
}

TEST(BallFollowerElection, StepsByTheTable) {
  // Own ball distance 2 m: a heard cost below 200 within 0.5 s is better.
  const struct {
    const char* name;
    bool follower;
    int hit;
    float heardCost;  // heard now
    bool result;
    bool followerAfter;
    int hitAfter;
  } cases[] = {
      {"not follower, better: the count starts again", false, 4, 150, false, false, 0},
      {"follower, better, count spent: resigns", true, 0, 150, false, false, 0},
      {"follower, better: counts down", true, 3, 150, true, true, 2},
      {"follower, nothing better", true, 3, 250, true, true, 3},
      {"not follower, nothing better: counts up", false, 9, 250, false, false, 10},
      {"not follower, nothing better, count full: takes over", false, 10, 250, true, true, 10},
      {"an equal cost is not better", false, 9, 200, false, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p(kTeam);
    p.Feed(PlayOn(1, 1.0f, 2));
    p.isBallFollower = c.follower;
    p.hit = c.hit;
    p.heardFollowerCost = c.heardCost;
    p.heardFollowerTime = 1.0f;
    EXPECT_EQ(c.result, p.AmIBallFollower());
    EXPECT_EQ(c.followerAfter, p.isBallFollower);
    EXPECT_EQ(c.hitAfter, p.hit);
  }
}

TEST(BallFollowerElection, AHeardCostCountsForLessThanHalfASecondOfGameTime) {
  TestPlayer p(kTeam);
  p.Feed(PlayOn(1, 1.0f, 2, Hear(kTeam, 1.0f, "45.00", "`1100")));
  p.UpdateTeaMInfos();
  p.hit = 5;
  p.Feed(PlayOn(2, 1.49f, 2));
  EXPECT_FALSE(p.AmIBallFollower());
  EXPECT_EQ(0, p.hit);  // still better: the count starts again
  p.Feed(PlayOn(3, 1.5f, 2));
  EXPECT_FALSE(p.AmIBallFollower());
  EXPECT_EQ(1, p.hit);  // too old: nothing better
}

TEST(BallFollowerElection, ABallNeverSeenYieldsToAnyHeardCostButTakesOverAlone) {
  TestPlayer p(kTeam);
  p.Feed(PlayOn(1, 1.0f, -1, Hear(kTeam, 1.0f, "45.00", "`15000")));
  p.UpdateTeaMInfos();
  p.hit = 10;
  EXPECT_FALSE(p.AmIBallFollower());  // infinite own distance: any heard cost is better
  p.hit = 10;
  p.Feed(PlayOn(100, 3.0f, -1));
  EXPECT_TRUE(p.AmIBallFollower());
  // It announces a cost that no hearer finds better than its own.
  p.SaySymbol(FOLLOWER_COST, p.WM().BallHandlingCost());
  EXPECT_EQ("(say `1inf)", p.TakeCommands());
}
