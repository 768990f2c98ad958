#include "runtime/link/TextScan.h"

#include <cctype>
#include <climits>
#include <cmath>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "NaN" or "nan" counts only with one more character after it, so a value cut off at
// the end of a line is not mistaken for one.
bool AtNaN(const char* p) {
  const bool upper = p[0] == 'N' && p[1] == 'a' && p[2] == 'N';
  const bool lower = p[0] == 'n' && p[1] == 'a' && p[2] == 'n';
  return (upper || lower) && p[3] != '\0';
}

}  // namespace

namespace Parse {

int parseFirstInt(const char** cursor) {
  const char*& p = *cursor;
  while (*p != '\0' && !IsDigit(*p) && *p != '-') ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  // Accumulated as a negative number so that INT_MIN itself is reachable; outside
  // input must not overflow, so the value saturates and the digits are still consumed.
  int value = 0;
  while (IsDigit(*p)) {
    const int digit = *p - '0';
    if (value < (INT_MIN + digit) / 10) {
      value = INT_MIN;
    } else {
      value = value * 10 - digit;
    }
    ++p;
  }
  if (negative) return value;
  return value == INT_MIN ? INT_MAX : -value;
}

long double parseFirstDouble(const char** cursor) {
  const char*& p = *cursor;
  while (*p != '\0' && !IsDigit(*p) && *p != '-' && *p != '.') {
    if (AtNaN(p)) {
      p += 3;
      return -1000;
    }
    ++p;
  }
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  long double value = 0;
  long double scale = 1;
  bool fraction = false;
  while (*p != '\0') {
    if (*p == '.') {
      fraction = true;
      ++p;
    } else if (IsDigit(*p)) {
      const int digit = *p - '0';
      if (fraction) {
        scale *= 10;
        value += digit / scale;
      } else {
        value = value * 10 + digit;
      }
      ++p;
    } else if (*p == 'e' && (p[1] == '+' || p[1] == '-')) {
      const bool up = p[1] == '+';
      p += 2;
      const int exponent = parseFirstInt(cursor);
      const double power = std::pow(10.0, exponent);
      value = up ? static_cast<double>(value) * power : static_cast<double>(value) / power;
      break;
    } else {
      break;
    }
  }
  return (negative && value != 0) ? -value : value;
}

char gotoFirstNonSpace(const char** cursor) {
  const char*& p = *cursor;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return *p;
}

char gotoFirstSpaceOrClosingBracket(const char** cursor) {
  const char*& p = *cursor;
  while (*p != '\0' && *p != ' ' && *p != '\t' && *p != ')') ++p;
  return *p;
}

int gotoFirstOccurenceOf(char c, const char** cursor) {
  const char*& p = *cursor;
  int skipped = 0;
  while (*p != '\0' && *p != c) {
    ++p;
    ++skipped;
  }
  return *p == '\0' ? -1 : skipped;
}

}  // namespace Parse
