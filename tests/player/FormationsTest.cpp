/*
 * Exercises the formation table from file to field position. Most tests write a block to a
 * temporary file, let the constructor read it and then query the result; a block holds the
 * formation number, the home x and y rows and the type of each player, followed by rows of
 * settings per player type. Queries combine a player's home with the settings of its type. The
 * table also carries state, the set formation and the player in formation, which some queries fall
 * back on. Bad input is checked through what reaches stderr and which values stay unknown.
 */
#include "player/Formations.h"
#include "support/ProcessRunner.h"
#include "support/PlayerFiles.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

// As an argument, formation 0 selects the formation that is currently set, which is 2 in the
// tables built by Example.
constexpr FormationT CURRENT{0};
constexpr FormationT TWO{2};

// The worked example's formations, read from a file like the player's.
Formations Example(const std::string& text = ExampleFormationBlock()) {
  TempDir dir;
  const std::string path = dir.Write("formations.conf", text);
  // The constructor must be finished with the file and its name here, since dir and path both end
  // at this return.
  return Formations(path.c_str(), TWO, 1);
}

bool Unknown(Vector2D v) { return IsUnknown(v.x) && IsUnknown(v.y); }

// A formation-number line of `length` characters naming formation 4.
std::string Line(int length) { return std::string(length - 1, ' ') + "4"; }

}  // namespace

TEST(Formations, StrategicPositionFollowsTheBallWithinItsBounds) {
  struct Case {
    const char* name;
    Vector2D ball;
    double maxX;
    Vector2D expected;
  };
  // Player 1 has its home at (-5, 2), and its type takes 0.5 of the ball's x and 0.25 of its y. A
  // ball at (4, 8) therefore gives (-5 + 2, 2 + 2) = (-3, 4). With the ball's y at 20 the sum is
  // 7, cut to 4.5, and with its x at -20 it is -15, raised to the type's -9.
  const Case cases[] = {
      {"home plus the type's share of the ball", {4, 8}, 10, {-3, 4}},
      {"y limited to the width ratio's half field", {4, 20}, 10, {-3, 4.5f}},
      {"y limited on the negative side too", {4, -40}, 10, {-3, -4.5f}},
      {"x limited by the bound given", {4, 8}, -4, {-4, 4}},
      {"x limited by the type's maxX", {20, 0}, 10, {0, 2}},
      {"x limited by the type's minX", {-20, 0}, 10, {-9, 2}},
  };
  const Formations formations = Example();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector2D at = formations.getStrategicPosition(1, c.ball, c.maxX, false, 0.75, CURRENT);
    EXPECT_FLOAT_EQ(c.expected.x, at.x);
    EXPECT_FLOAT_EQ(c.expected.y, at.y);
  }
}

TEST(Formations, BehindTheBallKeepsXAtTheBallsX) {
  // Player 0 is of type 1: attrX 0, behind the ball, x within -9 and 0, home x -5.
  const std::string block =
      "2\n-5 0 0 0 0 0\n0 0 0 0 0 0\n1 0 0 0 0 0\n"
      "0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0\n0 1 0 0 0 0 0 0 0\n"
      "-9 -9 -9 -9 -9 -9 -9 -9 -9\n0 0 0 0 0 0 0 0 0\n";
  const Formations formations = Example(block);
  // The home x of -5 would be in front of a ball at -6, so the ball's x replaces it; with the ball
  // at -4 the home is already behind and stays.
  EXPECT_FLOAT_EQ(-6, formations.getStrategicPosition(0, {-6, 0}, 10, false, 0.75, CURRENT).x);
  EXPECT_FLOAT_EQ(-5, formations.getStrategicPosition(0, {-4, 0}, 10, false, 0.75, CURRENT).x);
}

TEST(Formations, ReaderSkipsCommentsAndBlanksAndStopsAtAnOverlongLine) {
  struct Case {
    const char* name;
    std::string text;
    bool readOk;
    int slotWithData;  // -1: none
    float homeXOfPlayer1;
  };
  const std::string block = ExampleFormationBlock();
  const std::string rest = block.substr(block.find('\n') + 1);  // the block without its number
  // Line() puts its digit last, so a 255-character line cut short anywhere would lose the 4. In
  // the 256-character case the block before the long line is kept, while the formation 3 block
  // after it must not be read, which the slot loop confirms by finding slot 3 unknown.
  const Case cases[] = {
      {"comments and blank lines between fields", "# head\n\n2\n   \n#x\n" + rest, true, 2, -5},
      {"an indented # is data: formation 0", "   # not a comment\n" + rest, true, 0, -5},
      {"a line of 255 characters is read whole", Line(255) + "\n" + rest, true, 4, -5},
      {"a line of 256 characters ends the reading", block + Line(256) + "\n3\n" + rest, false, 2, -5},
      {"comments only", "# a\n#b\n", true, -1, 0},
      {"a formation twice: the later values win",
       block + "2\n1 7 7 7 7 7\n" + rest.substr(rest.find('\n') + 1), true, 2, 7},
      {"a truncated block keeps the defaults after it", "2\n0 3\n", true, 2, 3},
      {"no last newline", block.substr(0, block.size() - 1), true, 2, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("f.conf", c.text);
    StderrCapture err;
    // The empty name leaves the table unfilled, so the result of readFormations can be checked
    // directly; the constructor reports a failed read only on stderr.
    Formations formations("", TWO, 1);
    EXPECT_EQ(c.readOk, formations.readFormations(path.c_str()));
    for (int slot = 0; slot < Formations::FORMATION_COUNT; ++slot) {
      // Each slot is made the set formation before it is looked at, because the query through
      // CURRENT follows that choice. Slots other than the expected one must still be unknown,
      // which catches data stored under the wrong number.
      formations.setFormation(FormationT{slot});
      const Vector2D home = formations.getFormationTypeInfo(CURRENT).getPosHome(1);
      if (slot == c.slotWithData) {
        EXPECT_FLOAT_EQ(c.homeXOfPlayer1, home.x) << "slot " << slot;
      } else {
        EXPECT_TRUE(Unknown(home)) << "slot " << slot;
      }
    }
  }
}

TEST(Formations, TruncatedBlockLeavesTheRestUnknown) {
  // Only the home x row is present, and it has two numbers. Players 2 and up read as 0 because
  // their row was reached, whereas the y values, types and type settings keep their defaults
  // because their rows never were.
  const Formations formations = Example("2\n0 3\n");
  const FormationTypeInfo info = formations.getFormationTypeInfo(CURRENT);
  EXPECT_FLOAT_EQ(0, info.getPosHome(0).x);
  EXPECT_FLOAT_EQ(0, info.getPosHome(2).x) << "a number the line lacks reads as 0";
  EXPECT_TRUE(IsUnknown(info.getPosHome(1).y));
  EXPECT_EQ(0, info.getPlayerType(1));
  EXPECT_TRUE(std::isinf(info.getPlayerTypeInfo(2)->getMaxX()));
}

TEST(Formations, OutOfRangeDataIsReportedAndKeptOutOfTheTable) {
  const std::string block = ExampleFormationBlock();
  const std::string rest = block.substr(block.find('\n') + 1);
  TempDir dir;
  // The rows under the rejected number 7 must still be consumed. Otherwise their first row would
  // be taken for another formation number, and the valid block for 2 would be read out of step.
  const std::string path = dir.Write("f.conf", "7\n" + rest + "2\n-8 -5 -5 -2 -2 0\n0 2 -2 1 -1 0\n1 12 3 4 4 5\n");
  StderrCapture err;
  const Formations formations(path.c_str(), TWO, 1);
  EXPECT_EQ("(Formations::readFormations) formation number out of range: 7\n"
            "(Formations::readFormations) player type out of range: 12\n",
            err.Text());
  // Type 12 is dropped for player 1 alone: its type stays at the default 0, while its home and the
  // types of its neighbours are stored.
  EXPECT_EQ(0, formations.getPlayerType(1, CURRENT));
  EXPECT_EQ(1, formations.getPlayerType(0, CURRENT));
  EXPECT_FLOAT_EQ(-5, formations.getFormationTypeInfo(CURRENT).getPosHome(1).x);
}

TEST(Formations, PlayersOutsideTheTeamHaveNoData) {
  const Formations formations = Example();
  // The team has players 0 to 5, so 6 is the first index past the end.
  EXPECT_TRUE(Unknown(formations.getStrategicPosition(6, {0, 0}, 10, false, 0.75, CURRENT)));
  EXPECT_TRUE(Unknown(formations.getStrategicPosition(-1, {0, 0}, 10, false, 0.75, CURRENT)));
  EXPECT_TRUE(Unknown(formations.getStrategicPosition(1, {0, 0}, 10, false, 0.75, FormationT{7})));
  const FormationTypeInfo info = formations.getFormationTypeInfo(CURRENT);
  EXPECT_TRUE(Unknown(info.getPosHome(6)));
  EXPECT_EQ(0, info.getPlayerType(6));
  EXPECT_EQ(nullptr, info.getPlayerTypeInfoOfPlayer(6));
  EXPECT_EQ(nullptr, info.getPlayerTypeInfo(9));
  EXPECT_EQ(0, formations.getPlayerType(6, CURRENT));
  // An invalid object gets type 0 here and does not fall back on the player in formation, unlike
  // the plain index -1.
  EXPECT_EQ(0, formations.getPlayerType(INVALID_OBJECT, CURRENT));
  EXPECT_EQ(2, formations.getPlayerType(TEAMMATE_2, CURRENT));
  EXPECT_EQ(2, formations.getPlayerType(-1, CURRENT)) << "-1 is the player in formation, 1";
}

TEST(Formations, PlayerInFormationStandsInForNoPlayer) {
  Formations formations = Example();
  EXPECT_EQ(1, formations.getPlayerInFormation(INVALID_OBJECT));
  EXPECT_EQ(0, formations.getPlayerInFormation(TEAMMATE_1));
  formations.setPlayerInFormation(4);
  EXPECT_EQ(4, formations.getPlayerInFormation(INVALID_OBJECT));
  // A refused number leaves the earlier choice in place; 4 is still accepted.
  EXPECT_FALSE(formations.setFormation(FormationT{5}));
  EXPECT_EQ(2, formations.getFormation());
}

TEST(Formations, AMissingFileIsReportedAndLeavesAUsableTable) {
  StderrCapture err;
  const Formations formations("no-such.conf", FormationT{3}, 2);
  // The reader reports first and the constructor adds its own line, so the order of the two
  // messages matters.
  EXPECT_EQ("(readValues::readValues) Could not open file 'no-such.conf'\n"
            "(Formations::Formations) Error reading file no-such.conf\n",
            err.Text());
  EXPECT_EQ(3, formations.getFormation());
  EXPECT_EQ(2, formations.getPlayerInFormation(INVALID_OBJECT));
  EXPECT_TRUE(Unknown(formations.getFormationTypeInfo(CURRENT).getPosHome(0)));
}

TEST(Formations, AnEmptyNameReadsNothingButSetsTheFormation) {
  StderrCapture err;
  const Formations formations("", FormationT{4}, 3);
  EXPECT_EQ("(Formations::Formations) No Filename given\n", err.Text());
  EXPECT_EQ(4, formations.getFormation());
  EXPECT_EQ(3, formations.getPlayerInFormation(INVALID_OBJECT));
}

TEST(Formations, AnOverlongLineIsReportedAsAReadError) {
  TempDir dir;
  // The long line follows a complete block, so the read fails only after formation 2 has been
  // stored.
  const std::string path = dir.Write("f.conf", ExampleFormationBlock() + Line(256) + "\n");
  StderrCapture err;
  const Formations formations(path.c_str(), TWO, 1);
  EXPECT_EQ("(Formations::Formations) Error reading file " + path + "\n", err.Text());
  EXPECT_FLOAT_EQ(-5, formations.getFormationTypeInfo(CURRENT).getPosHome(1).x) << "values read stay";
}

TEST(Formations, ShowWritesEveryRecordAndTheCurrentChoice) {
  const Formations formations = Example();
  std::ostringstream out;
  formations.show(out);
  const std::string text = out.str();
  EXPECT_NE(std::string::npos, text.find("-8.00 -5.00 -5.00 -2.00 -2.00 0.00 \n"));
  EXPECT_NE(std::string::npos, text.find("    1     2     3     4     4     5 \n"));
  // Taking everything from the last "Current" to the end also proves that nothing, not even a
  // newline, follows the player number.
  EXPECT_EQ("\nCurrent formation: 2\nPlayer nr in formation: 1", text.substr(text.rfind("\nCurrent")));

  std::ostringstream record;
  // The arguments are the type number, its shares of the ball's x and y, its x limits and the
  // behind-the-ball flag, which prints as 1.
  PlayerTypeInfo(PlayerT{2}, 0.5, 0.25, -9, 0, true).show(record);
  EXPECT_EQ("(2, 0.5, 0.25, -9, 0, 1)\n", record.str());
}
