/*
 * Draws one seed for seed48 and another for the other generators from source, and falls back to
 * the clock and process id if either read comes up short.
 */
#include "runtime/startup/RandomSeed.h"

#include "runtime/logging/Logger.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// random() keeps using its state array after seeding, so it lives for the whole process.
char randomState[100];

}  // namespace

void InitRandomSeed(const char* source) {
  unsigned short seed48Words[3] = {0, 0, 0};
  std::uint32_t seed = 0;

  std::ifstream urandom(source, std::ios::binary);
  urandom.read(reinterpret_cast<char*>(seed48Words), sizeof seed48Words);
  urandom.read(reinterpret_cast<char*>(&seed), sizeof seed);
  // A short first read makes the second fail too, so one test covers both; the fallback then
  // overwrites every seed value.
  if (!urandom) {
    timeval now{};
    gettimeofday(&now, nullptr);
    // tv_usec is below 2^20, so shifting it by 12 puts it in the upper 20 bits, over the slowly
    // changing part of the seconds.
    seed = static_cast<std::uint32_t>(now.tv_sec) ^ static_cast<std::uint32_t>(now.tv_usec << 12) ^
           static_cast<std::uint32_t>(getpid());
    seed48Words[0] = static_cast<unsigned short>(seed);
    seed48Words[1] = static_cast<unsigned short>(seed >> 16);
    seed48Words[2] = static_cast<unsigned short>(getpid());
    MessageComposer(1) << "Cannot read " << source << "; seeding from the time and process id";
  }
  urandom.close();

  std::srand(seed);
  seed48(seed48Words);
  initstate(seed, randomState, sizeof randomState);
  setstate(randomState);
}
