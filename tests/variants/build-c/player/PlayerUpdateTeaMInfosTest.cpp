// Build C's hearing: build B's rules for which team messages count, with a trace of
// every message drained and every cost taken.
#include "player/Player.h"

#include "support/LogCapture.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string PlayOn(int cycle, float gameTime, const std::string& items) {
  char text[128];
  std::snprintf(text, sizeof text, "(time (now %.2f))(GS (t %.2f) (pm PlayOn))", 10 + 0.02 * cycle, gameTime);
  return text + items;
}

std::string Hear(float gameTime, const std::string& direction, const std::string& message) {
  char text[128];
  std::snprintf(text, sizeof text, "(hear %s %.2f %s %s)", kTeam, gameTime, direction.c_str(), message.c_str());
  return text;
}

// A player built in a run directory of its own, fed by hand on the test's thread.
class RunDirectory {
 public:
  RunDirectory() : saved_(std::filesystem::current_path()) {
    WritePlayerFiles(dir_);
    std::filesystem::current_path(dir_.Path());
  }
  ~RunDirectory() { std::filesystem::current_path(saved_); }

 private:
  TempDir dir_;
  std::filesystem::path saved_;
};

class TestPlayer : private RunDirectory, public Player {
 public:
  explicit TestPlayer(const std::string& team) : Player(team) {}
  bool Feed(const std::string& perception) { return WM().HandlePerception(perception); }
  using Player::heardFollowerCost;
  using Player::heardFollowerDirection;
  using Player::heardFollowerTime;
};

}  // namespace

TEST(BuildCTeamMessages, EachMessageDrainedAndEachCostTakenIsTraced) {
  TestPlayer p(kTeam);
  const LogCapture log({21});
  p.Feed(PlayOn(1, 1.04f, Hear(1.04f, "45.00", "`2100") + Hear(1.04f, "-30.50", "`1312")));
  p.UpdateTeaMInfos();
  const std::vector<std::string> expected = {
      "Parsing new message...",
      "Parsing new message...",
      "new hearing : BallDistance: 312 Direction: -30.5 Time: 1.04",
  };
  EXPECT_EQ(expected, log.Lines());
  EXPECT_EQ(312, p.heardFollowerCost);
  EXPECT_EQ(-30.5f, p.heardFollowerDirection);
  EXPECT_FLOAT_EQ(1.04f, p.heardFollowerTime);
}

TEST(BuildCTeamMessages, AMessageWithoutAWholeCostIsSkippedUntraced) {
  const struct {
    const char* message;
    float cost;  // after a valid 300 was heard first
  } cases[] = {{"`1", 300},    {"`1x", 300}, {"`1-5", 300},    {"`112abc", 300}, {"`1nan", 300},
               {"`2100", 300}, {"`", 300},   {"`1inf", kInf}, {"`1250", 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TestPlayer p(kTeam);
    const LogCapture log({21});
    p.Feed(PlayOn(1, 1.0f, Hear(1.0f, "10.00", "`1300")));
    p.UpdateTeaMInfos();
    p.Feed(PlayOn(3, 1.04f, Hear(1.04f, "20.00", c.message)));
    p.UpdateTeaMInfos();
    EXPECT_EQ(c.cost, p.heardFollowerCost);
    EXPECT_EQ(c.cost == 300 ? 10 : 20, p.heardFollowerDirection);
    const std::vector<std::string> lines = log.Lines();
    const auto count = [&lines](const std::string& start) {
      return std::count_if(lines.begin(), lines.end(),
                           [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(2, count("Parsing new message..."));
    EXPECT_EQ(c.cost == 300 ? 1 : 2, count("new hearing :"));
  }
}
