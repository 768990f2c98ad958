#pragma once

/// Scanners over zero-terminated text. Each takes a cursor (a pointer to a pointer
/// into the text) and moves it past what it read, so a reader can pull numbers from a
/// line one after another whatever separates them. Stateless; any thread.
namespace Parse {

/// Skips to the first digit or '-', then reads a decimal integer; a '-' makes it
/// negative. Values beyond int saturate at INT_MAX / INT_MIN. Without a digit (end of
/// text, or a '-' not followed by a digit) returns 0 with the cursor on that character.
int parseFirstInt(const char** cursor);

/// Skips to the first digit, '-' or '.', then reads a decimal number with an optional
/// "e+N" / "e-N" exponent. Its oddities are relied on by the files it reads:
/// - "NaN" or "nan" with at least one character after it reads as -1000;
/// - a second '.' is ignored and later digits go on adding to the fraction;
/// - the exponent is read like parseFirstInt, skipping non-digits after the sign;
/// - "-0" reads as 0, never as negative zero.
long double parseFirstDouble(const char** cursor);

/// Moves past white space; returns the character it stops on (0 at the end).
char gotoFirstNonSpace(const char** cursor);

/// Moves to the first blank (space or tab) or ')'; returns it, or 0 at the end.
char gotoFirstSpaceOrClosingBracket(const char** cursor);

/// Moves to the first `c` and returns how many characters were skipped; returns -1
/// with the cursor at the end when the text ends first or `c` is 0.
int gotoFirstOccurenceOf(char c, const char** cursor);

}  // namespace Parse
