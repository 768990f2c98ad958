/*
 * Checks that InitRandomSeed makes rand, random and lrand48 repeatable from the bytes of a file,
 * and that an unusable file leads to one logged line and seeding from the clock. Draws advances
 * the generators, so a comparison is meaningful only directly after seeding.
 */
#include "runtime/startup/RandomSeed.h"

#include "support/LogCapture.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One draw from each generator that start-up seeds.
std::vector<long> Draws() { return {std::rand(), random(), lrand48()}; }

}  // namespace

TEST(InitRandomSeed, TheSameSourceBytesGiveTheSameDraws) {
  TempDir dir;
  const std::string source = dir.Write("seed", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10));
  const std::string other = dir.Write("other", std::string("\x0a\x09\x08\x07\x06\x05\x04\x03\x02\x01", 10));
  LogCapture log({1});
  InitRandomSeed(source.c_str());
  const std::vector<long> first = Draws();
  InitRandomSeed(other.c_str());
  const std::vector<long> second = Draws();
  // Without seeding again the draws would just continue the sequence begun from the other file.
  InitRandomSeed(source.c_str());
  EXPECT_EQ(first, Draws());
  // Compared one by one, so that a generator ignoring the source is named in the failure.
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], second[i]) << "generator " << i;
  EXPECT_EQ("", log.Text());
}

TEST(InitRandomSeed, ASourceThatCannotBeReadSeedsFromTheClockAndSaysSo) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string source;
  };
  const Case cases[] = {{"missing", dir.Path() + "/none"}, {"too short", dir.Write("short", "abc")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({1});
    InitRandomSeed(c.source.c_str());
    EXPECT_EQ(std::vector<std::string>{"Cannot read " + c.source + "; seeding from the time and process id"},
              log.Lines());
  }
}
