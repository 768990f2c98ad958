#include "runtime/world/WorldModelCore.h"

#include "runtime/link/ParseTree.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SyntheticView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Real messages recorded from the simulation server (tests/fixtures/perceptions, whose
// README gives the true poses), fed through the world model line by line.

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> ReadLines(const std::string& name) {
  std::ifstream in(std::string(VENDRIK_FIXTURE_DIR) + "/perceptions/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Model : WorldModelCore {
  Model() : WorldModelCore(nullptr) { teamName = "Kestrelvane-Vendrik"; }
  const PlayerObject& Me() const { return players[myId - TEAMMATE_1]; }
};

// A range of settled lines and where the robot really was (head centre, torso heading).
struct Truth {
  int first, last;  // 1-based, inclusive
  double x, y, headingDeg, neckYawDeg, headPitchDeg;
  bool fixable;  // sees a usable landmark combination
};

struct Recording {
  const char* file;
  std::vector<Truth> ranges;
};

const Recording kRecordings[] = {
    {"left-standing-a.txt",
     {{4, 63, -3, 0, 0, 0, 0, true},
      {64, 123, -6, 2, 29.96, 0, 0, true},
      {124, 183, -1, -4, -60.04, 0, 0, false},
      {184, 243, -8, 5, 119.96, 0, 0, false},
      {244, 303, -4.5, -1.5, 179.96, 0, 0, true}}},
    {"left-head-turned.txt",
     {{4, 63, -3, 0, -0.05, 40, 0, true},
      {64, 123, -3, 0, 0.73, -40, 0, true},
      {124, 183, -3, 0, -0.68, 0, -20, true},
      {184, 243, -3, 0, -0.65, 40, -20, true},
      {244, 303, -6, 2, 29.94, 40, 0, false},
      {304, 363, -6, 2, 30.73, -40, 0, true},
      {364, 423, -6, 2, 29.32, 0, -20, true},
      {424, 483, -6, 2, 29.35, 40, -20, false}}},
    {"right-standing.txt",
     {{4, 63, -2, 1, 0, 0, 0, true},
      {64, 123, -5, -3, 44.96, 0, 0, true},
      {124, 183, -7, 0, -90.04, 0, 0, false}}},
    {"players-and-hear.txt", {{4, 123, -3, 0, 0, 0, 0, true}}},
    {"ball.txt", {{4, 93, -3, 0, 0, 0, 0, true}}},
};

struct RangeResult {
  int visionLines = 0;
  int fixes = 0;
  double x = 0, y = 0, dirX = 0, dirY = 0;  // sums over the fixes
};

// Warnings and errors about the server's data. Other tests may have left trace levels
// enabled, so captured text is searched for these.
bool IsWarning(const std::string& line) {
  for (const char* text :
       {"Unknown", "Malformed", "Uniform number", "can not hear", "Parsing failed", "not found"}) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

double AngleDiffDeg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

TEST(Recordings, EveryRecordedMessageParsesWithoutAWarning) {
  for (const char* file : {"left-standing-a.txt", "left-head-turned.txt", "right-standing.txt",
                           "players-and-hear.txt", "ball.txt", "fall-forward.txt",
                           "fall-backward.txt"}) {
    SCOPED_TRACE(file);
    Model wm;
    LogCapture log({1, 2});
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_GT(lines.size(), 90u);
    int heardBeforeKickOff = 0;
    for (const std::string& line : lines) {
      EXPECT_TRUE(wm.HandlePerception(line));
      if (line.find("(hear ") != std::string::npos && line.find("PlayOn") == std::string::npos) {
        ++heardBeforeKickOff;
      }
    }
    // The only warnings are those of hearing a team-mate before kick-off.
    std::size_t warnings = 0;
    for (const std::string& text : log.Lines()) {
      if (!IsWarning(text)) continue;
      if (text.find("before kick off") == std::string::npos) ADD_FAILURE() << text;
      ++warnings;
    }
    EXPECT_LE(warnings, static_cast<std::size_t>(heardBeforeKickOff));
  }
}

TEST(Recordings, OwnPoseFromRealVisionLiesNearTheTruth) {
  const LogCapture quiet;
  for (const Recording& recording : kRecordings) {
    const std::vector<std::string> lines = ReadLines(recording.file);
    ASSERT_FALSE(lines.empty()) << recording.file;
    Model wm;
    std::vector<RangeResult> results(recording.ranges.size());
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
      wm.HandlePerception(lines[n - 1]);
      for (std::size_t r = 0; r < recording.ranges.size(); ++r) {
        const Truth& truth = recording.ranges[r];
        if (n < truth.first || n > truth.last || !wm.visionThisCycle) continue;
        RangeResult& result = results[r];
        ++result.visionLines;
        if (wm.lastLocalizationTime != wm.currentTime) continue;
        ++result.fixes;
        result.x += wm.Me().globalPosition.x;
        result.y += wm.Me().globalPosition.y;
        result.dirX += wm.Me().direction.x;
        result.dirY += wm.Me().direction.y;
      }
    }
    for (std::size_t r = 0; r < recording.ranges.size(); ++r) {
      const Truth& truth = recording.ranges[r];
      const RangeResult& result = results[r];
      SCOPED_TRACE(std::string(recording.file) + " lines " + std::to_string(truth.first));
      EXPECT_GT(result.visionLines, 9);
      if (!truth.fixable) {
        EXPECT_EQ(0, result.fixes);
        continue;
      }
      ASSERT_EQ(result.visionLines, result.fixes);
      const double x = result.x / result.fixes;
      const double y = result.y / result.fixes;
      const double heading = std::atan2(result.dirY, result.dirX) * 180 / kPi;
      const double positionError = std::hypot(x - truth.x, y - truth.y);
      const double headingError = std::fabs(AngleDiffDeg(heading, truth.headingDeg));
      // The server's noise leaves up to 10 cm and 0.3 degrees, the head tilted or not.
      EXPECT_LT(positionError, 0.10) << "at (" << x << ", " << y << ")";
      EXPECT_LT(headingError, 0.5) << "heading " << heading;
    }
  }
}

// The synthetic views the other tests are built on show what the server shows: the
// camera at the head centre, turned by the heading and the neck's yaw, then tilted by the
// head's pitch. Compared landmark by landmark with the mean of the recorded sightings.
TEST(Recordings, SyntheticViewsShowWhatTheServerShowsWithTheHeadTurnedAndTilted) {
  const Recording& recording = kRecordings[1];
  ASSERT_STREQ("left-head-turned.txt", recording.file);
  const std::vector<std::string> lines = ReadLines(recording.file);
  for (const Truth& truth : recording.ranges) {
    SCOPED_TRACE("lines " + std::to_string(truth.first));
    TruePose pose;
    pose.camera = Vector3D(static_cast<float>(truth.x), static_cast<float>(truth.y), 0.54f);
    pose.headingDeg = static_cast<float>(truth.headingDeg);
    pose.neckYawDeg = static_cast<float>(truth.neckYawDeg);
    pose.headPitchDeg = static_cast<float>(truth.headPitchDeg);
    const SyntheticView view(pose);
    struct Sum {
      double distance = 0, theta = 0, phi = 0;
      int count = 0;
    };
    std::map<std::string, Sum> sums;
    for (int n = truth.first; n <= truth.last; ++n) {
      ParseTree tree;
      unsigned position = 0;
      tree.Parse(lines[n - 1], position);
      for (const ParseTree::Item& item : tree.items) {
        if (item.first != "See") continue;
        for (const ParseTree::Item& seen : item.second->items) {
          const std::string& name = seen.first;
          if (name.size() != 3 || (name[0] != 'F' && name[0] != 'G')) continue;
          const ParseTree& pol = *seen.second->items.at(0).second;
          Sum& sum = sums[name];
          sum.distance += std::strtod(pol.items.at(0).first.c_str(), nullptr);
          sum.theta += std::strtod(pol.items.at(1).first.c_str(), nullptr);
          sum.phi += std::strtod(pol.items.at(2).first.c_str(), nullptr);
          ++sum.count;
        }
      }
    }
    ASSERT_FALSE(sums.empty());
    for (const auto& [name, sum] : sums) {
      SCOPED_TRACE(name);
      ASSERT_EQ(20, sum.count);
      const PolarVector3D expected = view.Polar(view.LandmarkPosition(name));
      // The server's noise, averaged over 20 sightings, and its calibration offset.
      EXPECT_NEAR(expected.distance, sum.distance / sum.count, 0.03);
      EXPECT_NEAR(expected.theta, sum.theta / sum.count, 0.2);
      EXPECT_NEAR(expected.phi, sum.phi / sum.count, 0.2);
    }
  }
}

TEST(Recordings, BallAndPlayersAreWhereTheyStood) {
  const LogCapture quiet;
  Model wm;
  const std::vector<std::string> ballLines = ReadLines("ball.txt");
  struct BallRange {
    int first, last;
    double x, y;
  };
  for (const BallRange& range : {BallRange{4, 33, -2, 0}, BallRange{34, 63, -2.3, 0.9},
                                 BallRange{64, 93, -1.6, -1.1}}) {
    SCOPED_TRACE(range.first);
    double x = 0, y = 0;
    int seen = 0;
    for (int n = 1; n <= range.last; ++n) {
      wm.HandlePerception(ballLines[n - 1]);
      if (n < range.first || !wm.visionThisCycle || !wm.IsSeen(wm.ball)) continue;
      x += wm.ball.globalPosition.x;
      y += wm.ball.globalPosition.y;
      ++seen;
    }
    ASSERT_EQ(10, seen);
    // Placed from the own fix, the ball carries its error too (6 cm in this recording).
    EXPECT_LT(std::hypot(x / seen - range.x, y / seen - range.y), 0.12);
  }

  // The ball on the centre spot, seen with the head tilted down 20 degrees (and the neck
  // turned 40 in the second range): within 7 cm, as with the head level.
  const std::vector<std::string> tilted = ReadLines("left-head-turned.txt");
  for (const BallRange& range : {BallRange{124, 183, 0, 0}, BallRange{184, 243, 0, 0},
                                 BallRange{364, 423, 0, 0}}) {
    SCOPED_TRACE(range.first);
    Model head;
    double x = 0, y = 0;
    int seen = 0;
    for (int n = 1; n <= range.last; ++n) {
      head.HandlePerception(tilted[n - 1]);
      if (n < range.first || !head.visionThisCycle || !head.IsSeen(head.ball)) continue;
      x += head.ball.globalPosition.x;
      y += head.ball.globalPosition.y;
      ++seen;
    }
    ASSERT_EQ(20, seen);
    EXPECT_LT(std::hypot(x / seen - range.x, y / seen - range.y), 0.07);
  }

  // A player's position is the mean of the limbs seen, not its centre: within 15 cm.
  Model game;
  const std::vector<std::string> lines = ReadLines("players-and-hear.txt");
  struct Seen {
    VisionObject who;
    double x, y;
    double sumX = 0, sumY = 0;
    int count = 0;
  };
  Seen players[] = {{TEAMMATE_2, -1.5, 1.5}, {OPPONENT_1, 1.5, -0.5}};
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    game.HandlePerception(lines[n - 1]);
    if (n < 4 || !game.visionThisCycle) continue;
    for (Seen& player : players) {
      const BaseObject& record = *game.objects[player.who];
      if (!game.IsSeen(record)) continue;
      player.sumX += record.globalPosition.x;
      player.sumY += record.globalPosition.y;
      ++player.count;
    }
  }
  for (const Seen& player : players) {
    SCOPED_TRACE(VisionObjectToStr[player.who]);
    ASSERT_EQ(40, player.count);
    EXPECT_LT(std::hypot(player.sumX / player.count - player.x, player.sumY / player.count - player.y),
              0.15);
  }
}

TEST(Recordings, OnlyTeamMatesMessagesAfterKickOffReachTheMailbox) {
  const LogCapture quiet;
  Model wm;
  const std::vector<std::string> lines = ReadLines("players-and-hear.txt");
  std::vector<std::pair<int, HearMessage>> heard;
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    wm.HandlePerception(lines[n - 1]);
    HearMessage message;
    while (wm.GetNextNewHeardMessage(message)) heard.emplace_back(n, message);
  }
  // Before kick-off nothing; afterwards neither our own messages nor the opponent's.
  ASSERT_EQ(2u, heard.size());
  EXPECT_EQ(82, heard[0].first);
  EXPECT_EQ("`1211", heard[0].second.message);
  EXPECT_FLOAT_EQ(0.36f, heard[0].second.time);
  EXPECT_FLOAT_EQ(45, heard[0].second.direction);
  EXPECT_EQ(106, heard[1].first);
  EXPECT_EQ("`1198", heard[1].second.message);
}

TEST(Recordings, FallStateOfARealFall) {
  const LogCapture quiet;
  struct Case {
    const char* file;
    int lyingFrom;
    int lyingState;
  };
  // Face down the torso rests tilted on the arms: z reads 2.35 m/s^2, at or above the
  // bound of 2 below which the table decides, so a forward fall reads as undecided.
  for (const Case& c : {Case{"fall-backward.txt", 71, 1}, Case{"fall-forward.txt", 70, 0}}) {
    SCOPED_TRACE(c.file);
    Model wm;
    const std::vector<std::string> lines = ReadLines(c.file);
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
      wm.HandlePerception(lines[n - 1]);
      if (n >= 4 && n <= 28) {
        EXPECT_EQ(0, wm.GetFallState()) << n;  // standing
      }
      if (n >= c.lyingFrom) {
        EXPECT_EQ(c.lyingState, wm.GetFallState()) << n;
      }
    }
  }
}
