#include "runtime/console/CursesConsoleTerminal.h"

#include "runtime/console/ConsoleLoop.h"
#include "runtime/console/CursesLock.h"
#include "runtime/console/CursesOStreamBuffer.h"
#include "runtime/logging/Logger.h"
#include "tests/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <curses.h>
#include <unistd.h>

namespace {

constexpr int ROWS = 500;
constexpr int COLUMNS = 200;
constexpr int LOG_THREADS = 3;
constexpr int LINES_PER_THREAD = 60;

// A curses screen that reads keys from a pipe the test writes into and draws on a
// scratch file, tall enough that nothing of the test's output scrolls away. Set up
// the way start-up sets up the real one.
class PipeScreen {
 public:
  PipeScreen() {
    if (pipe(keys_) != 0) return;
    in_ = fdopen(keys_[0], "r");
    out_ = std::tmpfile();
    screen_ = newterm(const_cast<char*>("vt100"), out_, in_);
    if (screen_ == nullptr) return;
    set_term(screen_);
    resizeterm(ROWS, COLUMNS);
    scrollok(stdscr, TRUE);
    keypad(stdscr, TRUE);
    noecho();
  }
  ~PipeScreen() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    if (keys_[1] >= 0) close(keys_[1]);
  }
  bool Ready() const { return screen_ != nullptr; }
  int InputFd() const { return keys_[0]; }

  void Type(const std::string& bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(keys_[1], bytes.data(), bytes.size()));
  }
  // What the terminal sends for a key, as curses knows it from the terminal description.
  static std::string KeySequence(const char* capability) {
    const char* sequence = tigetstr(const_cast<char*>(capability));
    return sequence == nullptr || sequence == reinterpret_cast<char*>(-1) ? "" : sequence;
  }
  // The screen's text, rows joined by newlines, blanks at the end of rows and empty
  // rows at the bottom dropped.
  static std::string Text() {
    boost::mutex::scoped_lock lock(CursesLock());
    std::string text;
    std::string blankRows;
    for (int row = 0; row < ROWS; ++row) {
      char buffer[COLUMNS + 1] = {};
      mvwinnstr(stdscr, row, 0, buffer, COLUMNS);
      std::string line(buffer);
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) {
        blankRows += "\n";
      } else {
        text += blankRows + line + "\n";
        blankRows.clear();
      }
    }
    return text;
  }

 private:
  int keys_[2] = {-1, -1};
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
};

class QuietAgent : public ConsoleAgent {
 public:
  bool IsRunning() const override { return running; }
  void Stop() override { running = false; }
  void SetJointVelocity(NaoBot::Joint joint, float, float) override { driven = joint; }
  void SendRaw(const std::string&) override {}
  void SaveBodyState(std::ostream&, const std::string&) const override {}

  std::atomic<bool> running{true};
  NaoBot::Joint driven = NaoBot::TIME_DELAY;  // console thread; read after it ended
};

std::string LogLine(int thread, int line) {
  std::ostringstream text;
  text << "log thread " << thread << " line " << line << " of the perception and action loops";
  return text.str();
}

}  // namespace

TEST(CursesConsoleTerminal, LogLinesFromThreeThreadsAndTheConsoleShareTheScreenIntact) {
  PipeScreen screen;
  ASSERT_TRUE(screen.Ready());
  const std::string left = PipeScreen::KeySequence("kcub1");
  ASSERT_FALSE(left.empty());
  CursesOStreamBuffer buffer;
  std::ostream cursesLog(&buffer);
  Log.addLogLevel(2);
  Log.setOutputStream(cursesLog);
  TempDir dir;
  std::filesystem::create_directory(dir.Path() + "/data");

  QuietAgent agent;
  auto console = std::async(std::launch::async, [&] {
    CursesConsoleTerminal terminal(screen.InputFd());
    RunConsole(terminal, agent, dir.Path() + "/data/");
  });
  std::vector<std::thread> loggers;
  for (int t = 0; t < LOG_THREADS; ++t) {
    loggers.emplace_back([t] {
      for (int i = 0; i < LINES_PER_THREAD; ++i) MessageComposer(2) << LogLine(t, i);
    });
  }
  screen.Type("e3" + left + "xq");
  const bool ended = console.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // A console that missed its end is stopped, so the test fails instead of hanging.
  if (!ended) agent.running = false;
  for (std::thread& logger : loggers) logger.join();
  Log.setOutputStream(std::cout);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(agent.running);
  EXPECT_EQ(NaoBot::NAO_NECK_TORSO, agent.driven);

  // Each console text is printed whole, in order; it may split a log line but never
  // mixes with one. Taken out, they must leave exactly the log lines, each complete.
  std::string text = PipeScreen::Text();
  const std::string consoleTexts[] = {
      "User command input activated, to see available commands enter 'help' or 'h'\n",
      "Neck selected\nCurrent rates: 0.000000 0.000000\n",
      "Illegal joint number!\njoint number: 2\nCurrent rates: 0.000000 0.000000\n",
      "(he1 0.100000 0.000000)\n",
      "Unknown command entered: x\n",
      "Exiting...\n"};
  std::size_t from = 0;
  for (const std::string& consoleText : consoleTexts) {
    const std::size_t at = text.find(consoleText, from);
    ASSERT_NE(std::string::npos, at) << consoleText << "\nnot found in\n" << text;
    text.erase(at, consoleText.size());
    from = at;
  }
  std::vector<int> next(LOG_THREADS, 0);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    int thread = -1;
    int number = -1;
    ASSERT_EQ(2, std::sscanf(line.c_str(), "log thread %d line %d", &thread, &number)) << line;
    ASSERT_TRUE(thread >= 0 && thread < LOG_THREADS) << line;
    EXPECT_EQ(LogLine(thread, next[thread]), line);
    ++next[thread];
  }
  EXPECT_EQ(std::vector<int>(LOG_THREADS, LINES_PER_THREAD), next);
}
