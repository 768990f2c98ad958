// Build C's hearing: build B's rules for which team messages count, with a trace of
// every message drained and every cost taken.
#include "player/Player.h"

#include "support/LogCapture.h"
#include "support/TeamMessageItems.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";

}  // namespace

TEST(BuildCTeamMessages, EachMessageDrainedAndEachCostTakenIsTraced) {
  TestPlayer p(kTeam);
  const LogCapture log({21});
  // Both messages arrive in one perception with the same time, yet only one yields a cost: "`1312"
  // is heard as 312.
  p.Feed(PlayOn(1, 1.04f, -1, Hear(kTeam, 1.04f, "45.00", "`2100") + Hear(kTeam, 1.04f, "-30.50", "`1312")));
  p.UpdateTeaMInfos();
  const std::vector<std::string> expected = {
      "Parsing new message...",
      "Parsing new message...",
      "new hearing : BallDistance: 312 Direction: -30.5 Time: 1.04",
  };
  // Whole vectors are compared, so the order and number of lines count too: a hearing line for
  // "`2100" would fail here.
  EXPECT_EQ(expected, log.Lines());
  EXPECT_EQ(312, p.heardFollowerCost);
  // -30.5 has an exact float form, so plain equality holds; 1.04 has none and gets a tolerance.
  EXPECT_EQ(-30.5f, p.heardFollowerDirection);
  EXPECT_FLOAT_EQ(1.04f, p.heardFollowerTime);
}

TEST(BuildCTeamMessages, AMessageWithoutAWholeCostIsSkippedUntraced) {
  for (const HeardCostCase& c : kHeardCostCases) {
    SCOPED_TRACE(c.message);
    TestPlayer p(kTeam);
    const LogCapture log({21});
    for (const std::string& perception : c.Perceptions(kTeam)) {
      p.Feed(perception);
      p.UpdateTeaMInfos();
    }
    EXPECT_EQ(c.cost, p.heardFollowerCost);
    EXPECT_EQ(c.direction, p.heardFollowerDirection);
    const std::vector<std::string> lines = log.Lines();
    const auto count = [&lines](const std::string& start) {
      // rfind from position 0 can match only at the start, so the values after the prefix do not
      // matter.
      return std::count_if(lines.begin(), lines.end(),
                           [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(2, count("Parsing new message..."));
    // A case ending at 300 expects one hearing line for two drained messages: the other one was
    // skipped.
    EXPECT_EQ(c.cost == 300 ? 1 : 2, count("new hearing :"));
  }
}
