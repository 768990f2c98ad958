/*
 * Exercises the parser that turns bracketed text into nested key and subtree items, along with its
 * file loader and its log output. ParseText runs one parse with the log captured and hands back
 * tree, cursor and log together; Render flattens the tree so that a whole shape can be compared as
 * one string. The cases cover well-formed text, text that is cut short, nesting beyond the depth
 * limit and a recorded message. Failure shows in two places, the tree's valid flag and a log line,
 * so the tests look at both.
 */
#include "runtime/link/ParseTree.h"

#include "support/LogCapture.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Renders a tree in the notation "key -> [ subtree items ]", items separated by ", ";
// an empty key shows as ''.
std::string Render(const ParseTree& tree) {
  std::string out;
  // An item without a subtree is a plain atom and shows only its key; one with a subtree recurses,
  // so the output nests as deeply as the tree.
  for (const ParseTree::Item& item : tree.items) {
    if (!out.empty()) out += ", ";
    out += item.first.empty() ? "''" : item.first;
    if (item.second) out += " -> [ " + Render(*item.second) + " ]";
  }
  return out;
}

struct Parsed {
  ParseTree tree;
  unsigned position = 0;
  std::string log;
};

Parsed ParseText(const std::string& text) {
  // Has to exist before Parse runs, or the failure line would be missed; its text is copied out
  // because the capture ends with this function.
  LogCapture log({2});
  Parsed p;
  p.tree.Parse(text, p.position);
  p.log = log.Text();
  return p;
}

}  // namespace

TEST(ParseTree, BuildsTheDocumentedShapesAndStopsPastTheClosingBracket) {
  struct Case {
    const char* text;
    const char* shape;
    unsigned position;  // where the cursor is left
  };
  // The top level is itself a list waiting for a ')'. When the text ends first, the cursor still
  // steps past the missing bracket, which is why "" leaves 1 and balanced text such as "(a 1)\n"
  // leaves its size plus one. Each list left open adds one more step: "(a (b c)" has 8 characters
  // and leaves 10. In "(a)" the bracket straight after the key closes the top level instead, so
  // the cursor stays at 3.
  const Case cases[] = {
      {"", "", 1},
      {")", "", 1},
      {"()", "''", 2},
      {"(a)", "a", 3},
      {"(a )", "a", 4},
      {"(time (now 12.3))", "time -> [ now -> [ 12.3 ] ]", 18},
      {"(GYR (n torso) (rt 0.01 0.02 0.03))",
       "GYR -> [ n -> [ torso ], rt -> [ 0.01, 0.02, 0.03 ] ]", 36},
      {"(time (now 1))(GS (t 0))", "time -> [ now -> [ 1 ] ], GS -> [ t -> [ 0 ] ]", 25},
      // A key's value list ends at its first ')': later atoms sit beside the key.
      {"(a (b) c)", "a -> [ b ], c", 9},
      // Missing closing brackets at the end are taken as the end of the text.
      {"(a (b c)", "a -> [ b -> [ c ] ]", 10},
      // Only the list's own ')' is consumed; what follows is left to the caller.
      {"(a b) rest)", "a -> [ b ], rest", 11},
      {"(x 1)) (y 2)", "x -> [ 1 ]", 6},
      {"(key\n\r(v\t1)\t)", "key -> [ v -> [ 1 ] ]", 14},
      // Any white space parts two items, as it ends a key: files with Windows line ends
      // keep a carriage return before each joined line's blank.
      {"(a 1)\r\n(b 2)", "a -> [ 1 ], b -> [ 2 ]", 13},
      {"(x (a 1)\r (b 2)\r )", "x -> [ a -> [ 1 ], b -> [ 2 ] ]", 19},
      {"(a 1)\n", "a -> [ 1 ]", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    const Parsed p = ParseText(c.text);
    EXPECT_TRUE(p.tree.valid);
    EXPECT_EQ(c.shape, Render(p.tree));
    EXPECT_EQ(c.position, p.position);
    EXPECT_EQ("", p.log);
  }
}

TEST(ParseTree, TextCutShortIsInvalidLoggedOnceAndKeepsWhatCameBefore) {
  struct Case {
    const char* text;
    const char* kept;
  };
  // An atom counts only once something ends it: in "a b c" the blanks complete a and b, while c
  // runs into the end of the text and is lost. A key whose subtree fails is dropped whole, so y
  // disappears together with its finished (z 2).
  const Case cases[] = {
      {"(abc", ""},
      {"(abc ", ""},
      {"(", ""},
      {"a b c", "a, b"},
      {"(time (now 1))(GS (t", "time -> [ now -> [ 1 ] ]"},
      {"(x 1)(y (z 2) (w", "x -> [ 1 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    const Parsed p = ParseText(c.text);
    EXPECT_FALSE(p.tree.valid);
    EXPECT_EQ(c.kept, Render(p.tree));
    ASSERT_EQ(0u, p.log.find("Parsing failed: ")) << p.log;
    // The first line break must be the last character, so the enclosing levels may not log the
    // same failure again.
    EXPECT_EQ(p.log.find('\n'), p.log.size() - 1) << "one line only: " << p.log;
  }
}

TEST(ParseTree, InvalidSubtreeMakesEveryTreeAboveInvalid) {
  // The cut falls inside the innermost pol, and the failure climbs through F1L to See. The
  // finished B goes too, since it belongs to the dropped See.
  const Parsed p = ParseText("(See (B (pol 1 2 3)) (F1L (pol 4");
  ASSERT_FALSE(p.tree.valid);
  // The outer item is never appended, because its subtree failed.
  EXPECT_TRUE(p.tree.items.empty());
}

TEST(ParseTree, NestingDeeperThanTheLimitFailsInsteadOfOverflowingTheStack) {
  // Builds depth keys around one value, all closed again: depth 2 gives "(k (k v))".
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "(k ";
    text += "v";
    text += std::string(static_cast<std::size_t>(depth), ')');
    return text;
  };
  const Parsed atLimit = ParseText(nested(ParseTree::MAX_DEPTH));
  EXPECT_TRUE(atLimit.tree.valid);
  EXPECT_EQ("", atLimit.log);

  // Starts two above the limit, so the result for exactly one above is not pinned down. The large
  // depth shows that recursion stops early rather than following the input.
  for (int depth : {ParseTree::MAX_DEPTH + 2, 100000}) {
    SCOPED_TRACE(depth);
    const Parsed tooDeep = ParseText(nested(depth));
    EXPECT_FALSE(tooDeep.tree.valid);
    EXPECT_EQ(0u, tooDeep.log.find("Parsing failed: ")) << tooDeep.log;
  }
  // Only opening brackets, as a hostile frame could hold.
  std::string openings;
  for (int i = 0; i < 3000; ++i) openings += "( ";
  EXPECT_FALSE(ParseText(openings).tree.valid);
}

TEST(ParseTree, ParsesARecordedPerceptionIntoOneItemPerExpression) {
  const std::string message =
      "(time (now 62.14))(GS (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))"
      "(GYR (n torso) (rt 0.00 -0.00 0.00))(HJ (n hj1) (ax -0.00))"
      "(See (F1L (pol 11.53 52.12 -8.32)) (B (pol 1.89 -0.08 -58.04)) "
      "(P (team Kestrelvane-Vendrik) (id 1) (rlowerarm (pol 0.18 -35 -23))) "
      "(L (pol 1.90 -0.01 -60.28) (pol 7.19 0.07 -13.43)))"
      "(hear Kestrelvane-Vendrik 0.00 self `1123)";
  const Parsed p = ParseText(message);
  ASSERT_TRUE(p.tree.valid) << p.log;
  // The brackets balance, so the top level ends one past the text, at its missing bracket.
  EXPECT_EQ(message.size() + 1, p.position);
  // An assertion rather than an expectation, because the indexing below would run out of range
  // with fewer items.
  ASSERT_EQ(6u, p.tree.items.size());
  const ParseTree& see = *p.tree.items[4].second;
  // Numbers stay text, so 1.90 keeps its trailing zero, and the repeated pol keys under L both
  // survive in order.
  EXPECT_EQ("F1L -> [ pol -> [ 11.53, 52.12, -8.32 ] ], B -> [ pol -> [ 1.89, -0.08, -58.04 ] ], "
            "P -> [ team -> [ Kestrelvane-Vendrik ], id -> [ 1 ], "
            "rlowerarm -> [ pol -> [ 0.18, -35, -23 ] ] ], "
            "L -> [ pol -> [ 1.90, -0.01, -60.28 ], pol -> [ 7.19, 0.07, -13.43 ] ]",
            Render(see));
  EXPECT_EQ("hear", p.tree.items[5].first);
  EXPECT_EQ("Kestrelvane-Vendrik, 0.00, self, `1123", Render(*p.tree.items[5].second));
}

TEST(ParseTree, LoadFileToStringJoinsLinesCutAtTheFirstSlash) {
  TempDir dir;
  const std::string file = dir.Write("motion.txt", "(x 1) // comment\n(y 2)\n(a/b c)\n\n(last)");
  // Each line is cut at its first slash and followed by one blank, the empty and the last line
  // included. The blank before the comment survives the cut, hence two blanks after "(x 1)", and
  // "(a/b c)" shrinks to "(a".
  EXPECT_EQ("(x 1)  (y 2) (a  (last) ", ParseTree::LoadFileToString(file.c_str()));
}

TEST(ParseTree, LoadFileToStringOfAFileThatCannotBeReadIsEmptyAndLogged) {
  TempDir dir;
  const std::string missing = dir.Path() + "/missing.txt";
  for (const std::string& name : {missing, dir.Path()}) {
    SCOPED_TRACE(name);
    LogCapture log({2});
    EXPECT_EQ("", ParseTree::LoadFileToString(name.c_str()));
    EXPECT_EQ("ParseTree loader: cannot open file " + name + "\n", log.Text());
  }

  // Parsing the empty result of a failed load succeeds, so the valid flag cannot tell a caller
  // that the file was unreadable.
  ParseTree tree;
  unsigned position = 0;
  tree.Parse("", position);
  EXPECT_TRUE(tree.valid);
}

TEST(ParseTree, ShowLogsOneIndentedLinePerItemAtLevelZero) {
  const Parsed p = ParseText("(a (b 1) c)");
  LogCapture log({0});
  p.tree.Show(">");
  // Each level indents by two more blanks after the prefix and counts its items from 0 again, so c
  // is number 1 beside b.
  EXPECT_EQ(">0th Key is: a\n>  0th Key is: b\n>    0th Key is: 1\n>  1th Key is: c\n", log.Text());
}
