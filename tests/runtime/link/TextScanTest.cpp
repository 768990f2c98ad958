/*
 * Checks the Parse scanners by two results: the value returned and the place where the caller's
 * cursor is left. Each scanner takes the address of a const char pointer and moves it forward, so
 * calls can be chained over one text. Tables of cases give a text, the expected value and the
 * expected remainder.
 */
#include "runtime/link/TextScan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

struct Scan {
  const char* text;
  // One type serves the double, int and char tables; it holds INT_MIN, INT_MAX and character codes
  // exactly, and the tests cast it back.
  long double result;
  const char* rest;  // the text from where the cursor is left
};

}  // namespace

TEST(TextScan, ParseFirstDoubleKeepsItsOddities) {
  // A nan with text after it yields -1000. In the first row the letters are skipped, -1.5 is
  // scaled by 10 squared to -150, and the cursor stops at x.
  const Scan cases[] = {
      {"abc-1.5e+2x", -150, "x"},
      {"nan", 0, ""},           // "nan" at the very end is skipped as text
      {"NaN ", -1000, " "},
      {"x nan)", -1000, ")"},
      {"-0", 0, ""},
      {"1.2.5", 1.25, ""},      // a second '.' is ignored, digits go on into the fraction
      {"2.5e-1)", 0.25, ")"},
      {"3e+ 2;", 300, ";"},     // the exponent is scanned like an integer: blanks skipped
      {"7e+-2", 0.07, ""},
      {"4e5", 4, "e5"},         // 'e' without a sign ends the number
      {"4E+5", 4, "E+5"},
      {"(pol .5 -3", 0.5, " -3"},
      {"-.25z", -0.25, "z"},
      {"12 34", 12, " 34"},
      {"", 0, ""},
      {"no digits", 0, ""},
  };
  for (const Scan& c : cases) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    const char* cursor = c.text;
    const long double value = Parse::parseFirstDouble(&cursor);
    EXPECT_NEAR(static_cast<double>(c.result), static_cast<double>(value), 1e-12);
    EXPECT_STREQ(c.rest, cursor);
  }
  // The table cannot tell -0 from 0, since the two compare equal, so the sign bit gets its own
  // check.
  const char* minusZero = "-0";
  EXPECT_FALSE(std::signbit(Parse::parseFirstDouble(&minusZero)));
}

TEST(TextScan, ParseFirstDoubleReadsNumbersOneAfterAnother) {
  // The cursor is not reset between calls. The fourth call finds no number left, returns 0 and
  // stays on the terminator.
  const char* cursor = "home 1.5, -2.25 ; 3e+1";
  EXPECT_EQ(1.5L, Parse::parseFirstDouble(&cursor));
  EXPECT_EQ(-2.25L, Parse::parseFirstDouble(&cursor));
  EXPECT_EQ(30.0L, Parse::parseFirstDouble(&cursor));
  EXPECT_EQ(0.0L, Parse::parseFirstDouble(&cursor));
  EXPECT_STREQ("", cursor);
}

TEST(TextScan, ParseFirstIntSkipsToANumberAndSaturates) {
  // Numbers out of range are clamped but still consumed to their last digit. A minus without a
  // digit behind it ends the scan with 0, so "--5" leaves "-5".
  const Scan cases[] = {
      {"x-y", 0, "y"},
      {"  42,", 42, ","},
      {"abc", 0, ""},
      {"id -17)", -17, ")"},
      {"3.7", 3, ".7"},
      {"--5", 0, "-5"},
      {"2147483647", INT_MAX, ""},
      {"-2147483648", INT_MIN, ""},
      {"2147483648 next", INT_MAX, " next"},
      {"99999999999999999999999", INT_MAX, ""},
      {"-99999999999999999999999;", INT_MIN, ";"},
  };
  for (const Scan& c : cases) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    const char* cursor = c.text;
    EXPECT_EQ(static_cast<int>(c.result), Parse::parseFirstInt(&cursor));
    EXPECT_STREQ(c.rest, cursor);
  }
}

TEST(TextScan, GotoScannersStopWhereTheyPromise) {
  const char* cursor = " \t\n x y";
  EXPECT_EQ('x', Parse::gotoFirstNonSpace(&cursor));
  EXPECT_STREQ("x y", cursor);
  cursor = "   ";
  EXPECT_EQ('\0', Parse::gotoFirstNonSpace(&cursor));
  EXPECT_STREQ("", cursor);

  // The stopping character is returned but not consumed; at the end of the text that is the
  // terminator.
  const Scan toSpace[] = {{"abc def", ' ', " def"}, {"a\tb", '\t', "\tb"}, {"ab)c d", ')', ")c d"},
                          {"abc", '\0', ""}};
  for (const Scan& c : toSpace) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    cursor = c.text;
    EXPECT_EQ(static_cast<char>(c.result), Parse::gotoFirstSpaceOrClosingBracket(&cursor));
    EXPECT_STREQ(c.rest, cursor);
  }

  struct Find {
    char c;
    const char* text;
    int skipped;
    const char* rest;
  };
  // The count is of characters passed before the match, so 0 is a match at once and -1 is none.
  // Looking for the terminator itself also gives -1.
  const Find finds[] = {{'c', "abcd", 2, "cd"}, {'a', "abc", 0, "abc"}, {'z', "abc", -1, ""},
                        {'\0', "abc", -1, ""}};
  for (const Find& f : finds) {
    SCOPED_TRACE(std::string("find '") + f.c + "' in " + f.text);
    cursor = f.text;
    EXPECT_EQ(f.skipped, Parse::gotoFirstOccurenceOf(f.c, &cursor));
    EXPECT_STREQ(f.rest, cursor);
  }
}
