/*
 * Checks Logger, MessageComposer and Timing. The Logger tests own a private logger in Fixture,
 * while a composer is given only a level and writes through the global Log. Those tests therefore
 * point Log at a local stream and must put std::cout back before that stream is destroyed. A
 * composer's line is expected once the composer is gone, so each test ends its lifetime, as a
 * temporary or in an inner scope, before reading the text. Levels enabled on Log are not disabled
 * again here.
 */
#include "runtime/logging/Logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

// Unused numbers, so that these tests' levels never collide with what other tests enable.
constexpr int LEVEL = 901;
constexpr int OFF_LEVEL = 902;
// A level among those looked up without the lock that nothing logs at or enables.
constexpr int OFF_FLAGGED_LEVEL = 60;

// A stream buffer whose writes wait until the test opens it, so that a line stays
// half written, with the logger's lock held, for as long as the test wants.
class GateBuffer : public std::streambuf {
 public:
  // Returns false if no write arrives in time. The wait tests entered_, so a write that began
  // before this call is noticed too.
  bool WaitEntered(double timeoutS) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return entered_; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 protected:
  // No put area is ever set, so written characters arrive here one by one. The first blocks until
  // Open; open_ then stays true and later ones pass straight through.
  int_type overflow(int_type c) override {
    std::unique_lock<std::mutex> lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    // Waiting releases mutex_, so WaitEntered and Open can take it while the write is held up.
    changed_.wait(lock, [&] { return open_; });
    // Returning eof would report a failed write and set an error state on the stream.
    return traits_type::not_eof(c);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

// A private logger for the tests that do not need the global one.
struct Fixture {
  // Must stay declared before logger: members are built in this order, and logger is handed this
  // stream.
  std::ostringstream out;
  Logger logger{out, 0, -1};
};

}  // namespace

TEST(Logger, LevelsAreASetNotAThreshold) {
  Fixture f;
  // A range that starts above its end is accepted but enables nothing, so the listing is a bare
  // newline.
  EXPECT_TRUE(f.logger.addLogRange(3, 1));
  std::ostringstream shown;
  f.logger.showLogLevels(shown);
  EXPECT_EQ("\n", shown.str());

  f.logger.addLogRange(1, 3);
  f.logger.addLogLevel(7);
  shown.str("");
  f.logger.showLogLevels(shown);
  EXPECT_EQ("1 2 3 7 \n", shown.str());
  EXPECT_TRUE(f.logger.isInLogLevel(2));
  // 5 lies between the enabled levels 3 and 7, so a threshold would let it through where a set
  // does not.
  EXPECT_FALSE(f.logger.isInLogLevel(5));
  EXPECT_FALSE(f.logger.log(5, std::string("dropped")));
  EXPECT_EQ("", f.out.str());
}

TEST(Logger, HeadersPrefixLogButNotComposerLines) {
  Fixture f;
  f.logger.addLogLevel(2);
  f.logger.setHeader("H");
  EXPECT_TRUE(f.logger.log(2, std::string("abc")));
  // The string overload ends its line itself, while the formatted one writes only what the format
  // says, so nothing follows the final bar.
  EXPECT_TRUE(f.logger.log(2, "%d-%s|", 7, "x"));
  EXPECT_EQ("Habc\nH7-x|", f.out.str());

  f.logger.setHeader(4);
  EXPECT_EQ(" 4: ", f.logger.getHeader());
  f.logger.setHeader(1, 2);
  EXPECT_EQ("(1, 2) ", f.logger.getHeader());
}

TEST(Logger, LongHeaderIsCutTo127Characters) {
  Fixture f;
  const std::string longText(500, 'h');
  f.logger.setHeader(longText.c_str());
  EXPECT_EQ(std::string(127, 'h'), f.logger.getHeader());
}

TEST(Logger, FormattedTextIsCutAt3070Characters) {
  Fixture f;
  f.logger.addLogLevel(1);
  const std::string longText(5000, 'x');
  f.logger.log(1, "%s", longText.c_str());
  // The size counts everything written, so a header would be included; none is set here.
  EXPECT_EQ(3070u, f.out.str().size());
}

TEST(Logger, SignalTextWaitsForTheNextFormattedLog) {
  Fixture f;
  f.logger.addLogLevel(1);
  EXPECT_FALSE(f.logger.logSignal());
  // The text is only stored at this point. The next formatted log writes it ahead of its own text
  // and empties the store, which is why logSignal returns false at the end.
  f.logger.logFromSignal(1, "sig %d", 11);
  EXPECT_EQ("", f.out.str());
  f.logger.log(1, "%s", "next");
  const std::string text = f.out.str();
  ASSERT_EQ('\n', text.front());
  EXPECT_NE(std::string::npos, text.find(": sig 11\nnext"));
  EXPECT_FALSE(f.logger.logSignal());
}

TEST(Logger, LogWithTimeWritesPaddedMilliseconds) {
  Fixture f;
  f.logger.addLogLevel(1);
  f.logger.logWithTime(1, "t%d", 1);
  const std::string text = f.out.str();
  const auto colon = text.find(':');
  ASSERT_NE(std::string::npos, colon);
  // The time itself differs from run to run, so only its width is checked: at least six characters
  // before the colon.
  EXPECT_GE(colon, 6u);
  EXPECT_EQ("t1\n", text.substr(colon + 1));
}

TEST(MessageComposer, WritesOneLineWithoutHeaderOnlyWhenEnabled) {
  std::ostringstream out;
  Log.setOutputStream(out);
  Log.addLogLevel(LEVEL);
  Log.setHeader("H");
  // Each composer is a temporary that dies at its semicolon, so the line is out before the header
  // and the stream are restored.
  MessageComposer(LEVEL) << "abc " << 1.5f << ' ' << 42;
  MessageComposer(OFF_LEVEL) << "never";
  // Log is shared with the other tests, so the header must not outlive this one.
  Log.setHeader("");
  Log.setOutputStream(std::cout);
  EXPECT_EQ("abc 1.5 42\n", out.str());
}

TEST(MessageComposer, CopiesWriteTheirCommonTextOnce) {
  std::ostringstream out;
  Log.setOutputStream(out);
  Log.addLogLevel(LEVEL);
  {
    MessageComposer first(LEVEL);
    first << "shared";
    // The copy shares the text with the original: what second appends lands behind "shared", and
    // two destructions still give one line.
    MessageComposer second(first);
    second << " text";
  }
  Log.setOutputStream(std::cout);
  EXPECT_EQ("shared text\n", out.str());
}

TEST(MessageComposer, NullTextAddsNothingAndKeepsTheLine) {
  std::ostringstream out;
  Log.setOutputStream(out);
  Log.addLogLevel(LEVEL);
  // The standard leaves inserting a null const char pointer into an ostream undefined, so the
  // composer has to catch it first. The b behind it shows that the rest of the line survives.
  const char* none = nullptr;
  MessageComposer(LEVEL) << "a" << none << "b";
  Log.setOutputStream(std::cout);
  EXPECT_EQ("ab\n", out.str());
  EXPECT_TRUE(out.good());
}

TEST(MessageComposer, WritesToTheStreamCapturedAtCreation) {
  std::ostringstream before;
  std::ostringstream after;
  Log.addLogLevel(LEVEL);
  Log.setOutputStream(before);
  {
    MessageComposer composer(LEVEL);
    // Switching between creation and the first text tells a stream kept from construction from one
    // looked up when writing.
    Log.setOutputStream(after);
    composer << "old stream";
  }
  Log.setOutputStream(std::cout);
  EXPECT_EQ("old stream\n", before.str());
  EXPECT_EQ("", after.str());
}

TEST(MessageComposer, ManyThreadsWriteIntactLines) {
  std::ostringstream out;
  Log.setOutputStream(out);
  Log.addLogLevel(LEVEL);
  constexpr int THREADS = 4;
  constexpr int LINES = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < LINES; ++i) {
        MessageComposer(LEVEL) << "thread " << t << " line " << i << " end";
        // Mixing both ways of logging makes composed and formatted lines compete for the same
        // stream.
        Log.log(LEVEL, "%s %d\n", "printf", t);
      }
    });
  }
  // The threads must have finished before the text is read, as an ostringstream does no locking of
  // its own.
  for (std::thread& th : threads) th.join();
  Log.setOutputStream(std::cout);

  std::istringstream in(out.str());
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    const bool composed = line.rfind("thread ", 0) == 0 && line.size() > 4 &&
                          line.compare(line.size() - 4, 4, " end") == 0;
    // "printf " and a one-digit thread number make 8 characters, so this test holds for at most 10
    // threads.
    const bool printed = line.rfind("printf ", 0) == 0 && line.size() == 8;
    EXPECT_TRUE(composed || printed) << line;
  }
  // 4 threads, 300 rounds and 2 lines a round make 2400; a lost line shows only here.
  EXPECT_EQ(2 * THREADS * LINES, lines);
}

// Build B enables no level and traces every cycle on every thread: a disabled level
// must cost a look-up, never a wait for another thread's line.
TEST(MessageComposer, DisabledLevelsNeverWaitForALineBeingWritten) {
  GateBuffer gate;
  std::ostream slow(&gate);
  Log.setOutputStream(slow);
  Log.addLogLevel(LEVEL);
  std::thread writer([] { MessageComposer(LEVEL) << "slow line"; });
  // Once this succeeds the writer is held in overflow with its line unfinished. Starting the
  // disabled calls any earlier could miss that moment.
  ASSERT_TRUE(gate.WaitEntered(20));

  // The async policy is needed: a deferred task would not start under wait_for, which would then
  // never report ready.
  auto disabled = std::async(std::launch::async, [] {
    MessageComposer(OFF_FLAGGED_LEVEL) << "dropped";
    return Log.isInLogLevel(OFF_FLAGGED_LEVEL) || Log.log(OFF_FLAGGED_LEVEL, std::string("dropped")) ||
           Log.log(OFF_FLAGGED_LEVEL, "%s", "dropped");
  });
  const bool done = disabled.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  // Opened even if the wait timed out, and before any expectation, since join would otherwise hang
  // on the blocked writer.
  gate.Open();
  writer.join();
  Log.setOutputStream(std::cout);
  EXPECT_TRUE(done) << "a disabled level waited for the log lock";
  EXPECT_FALSE(disabled.get());
}

TEST(Timing, CurrentSystemTimeKeepsTheLow32BitsOfMilliseconds) {
  timeval now{};
  gettimeofday(&now, nullptr);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + now.tv_usec / 1000u;
  // The difference checked below is unsigned and wraps, so it also holds when the 32-bit value
  // rolls over: with ms at 4294967290 and clock at 4 it is 10.
  const std::uint32_t clock = Timing::getCurrentSystemTime();
  // Allow the clock a few seconds of progress between the two readings.
  EXPECT_LT(static_cast<std::uint32_t>(clock - static_cast<std::uint32_t>(ms)), 5000u);
}

TEST(Timing, NullTextWritesNothingAndKeepsTheStreamGood) {
  Timing timing;
  std::ostringstream out;
  // Null text suppresses the whole output, the time included.
  timing.printTimeDiffWithText(out, nullptr, 1000);
  EXPECT_EQ("", out.str());
  EXPECT_TRUE(out.good());
  timing.printTimeDiffWithText(out, "tick", 1);
  EXPECT_NE(std::string::npos, out.str().find(":tick\n"));
}
