/*
 * Runs RunConsole from its banner to its end on scripted key presses and checks both what it
 * prints and what it asks of the agent. A test queues keys in a ScriptedTerminal, lets the console
 * work on a second thread with a RecordingAgent and a data folder prefix, and reads the recorded
 * calls after that thread has ended. During a run the two threads share the agent's running flag;
 * clearing it ends the console from outside. State blocks go through a real AgentBody into a
 * temporary folder, so the tests can read the files back.
 */
#include "runtime/console/ConsoleLoop.h"

#include "runtime/body/AgentBody.h"
#include "runtime/link/ParseTree.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/ScriptedTerminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <curses.h>

namespace {

// Only an upper bound: the waits return as soon as their condition holds, so a passing test does
// not take this long.
constexpr auto GENEROUS = std::chrono::seconds(30);

const char* const BANNER =
    "User command input activated, to see available commands enter 'help' or 'h'\n";

// Records the calls; the body is a real one, so saves write real State blocks.
class RecordingAgent : public ConsoleAgent {
 public:
  bool IsRunning() const override { return running; }
  void Stop() override {
    calls.push_back("stop");
    running = false;
  }
  void SetJointVelocity(NaoBot::Joint joint, float first, float second) override {
    std::ostringstream call;
    call << "velocity " << NaoBot::JointEffector[joint] << " " << first << " " << second;
    calls.push_back(call.str());
  }
  void SendRaw(const std::string& message) override {
    // Thrown before the call is recorded, so a failed send leaves no entry in calls.
    if (failSend) throw std::runtime_error("link gone");
    calls.push_back("send " + message);
  }
  void SaveBodyState(std::ostream& out, const std::string& name) const override {
    body.SaveAgentState(out, name);
  }

  // Atomic because the test thread may clear it while the console thread is reading it.
  std::atomic<bool> running{true};
  bool failSend = false;
  AgentBody body;
  std::vector<std::string> calls;  // console thread only; read after it ended
};

// A folder with "data/" in it, as the console expects in the working directory.
struct ConsoleFolder {
  // The member dir is constructed before this body runs, so Prefix() already has a path to build
  // on.
  ConsoleFolder() { std::filesystem::create_directory(Prefix()); }
  std::string Prefix() const { return dir.Path() + "/data/"; }
  TempDir dir;
};

// A missing file and an empty one both give an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the console on its own thread, as the agent does; false when it did not end.
// A console that missed its end is stopped, so the test fails instead of hanging.
bool RunToEnd(ScriptedTerminal& terminal, RecordingAgent& agent, const std::string& prefix) {
  // With launch::async the future's destructor waits for the thread, so terminal and agent, taken
  // by reference, are still alive when the console last uses them. On a timeout the flag must
  // therefore be cleared before the return.
  auto done = std::async(std::launch::async, [&] { RunConsole(terminal, agent, prefix); });
  if (done.wait_for(GENEROUS) == std::future_status::ready) return true;
  agent.running = false;
  return false;
}

// Stops the agent when the test leaves the scope, also by a failed assertion, so the
// console thread ends before its future is destroyed, which waits for it.
struct StopOnExit {
  std::atomic<bool>& running;
  ~StopOnExit() { running = false; }
};

}  // namespace

TEST(ConsoleLoop, KeysMakeTheirCallsInOrderAndQuitStopsTheAgent) {
  ConsoleFolder folder;
  ScriptedTerminal terminal;
  RecordingAgent agent;
  terminal.Press(KEY_LEFT);
  terminal.Type("o(syn)\n");
  terminal.Type("z");
  terminal.Type("q");
  terminal.Type("h");  // never read: q ended the console

  ASSERT_TRUE(RunToEnd(terminal, agent, folder.Prefix()));
  EXPECT_EQ(std::string(BANNER) +
                "(lae1 0.100000 0.000000)\n"
                "command: (syn)\n"
                "Left leg selected\nCurrent rates: 0.000000 0.000000\n"
                "Exiting...\n",
            terminal.Screen());
  // The same rate reads 0.1 here and 0.100000 on the screen, because the agent formats it with a
  // default stream. The z adds no call: choosing a part only changes what later keys act on.
  EXPECT_EQ((std::vector<std::string>{"velocity lae1 0.1 0", "send (syn)", "stop"}), agent.calls);
}

// The first a is the command that asks for an action name; the text starts with the second.
// Backspace takes the b away again, and on the screen that shows as "\b \b": step back, overwrite
// with a blank, step back. The carriage return ends the line just as a newline does.
TEST(ConsoleLoop, TypedLinesAreEchoedEditableAndCutAt99Characters) {
  ConsoleFolder folder;
  ScriptedTerminal terminal;
  RecordingAgent agent;
  terminal.Type("aab");
  terminal.Press(KEY_BACKSPACE);
  terminal.Press(KEY_LEFT);  // not text: ignored inside a line
  terminal.Type("c" + std::string(120, 'z') + "\r");
  terminal.Type("q");

  ASSERT_TRUE(RunToEnd(terminal, agent, folder.Prefix()));
  // 2 + 97 = 99 characters: of the 120 typed z, the last 23 are dropped, and they are not echoed
  // either.
  const std::string line = "ac" + std::string(97, 'z');
  EXPECT_EQ(std::string(BANNER) + "action name: ab\b \bc" + std::string(97, 'z') + "\n" +
                "Set as next action: " + line + "\nExiting...\n",
            terminal.Screen());
  EXPECT_EQ(std::vector<std::string>{"stop"}, agent.calls);
}

TEST(ConsoleLoop, SavedBlocksAreAppendedAndLoadBackWithTheSameAngles) {
  ConsoleFolder folder;
  // The file gets a block before the console starts, so a console that truncated it on opening
  // would leave one item instead of two.
  const std::string file = folder.Prefix() + "states.st";
  { std::ofstream(file) << "(State (name earlier))\n"; }
  ScriptedTerminal terminal;
  RecordingAgent agent;
  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
    // A different angle for each joint, so swapped joints would show. The values are multiples of
    // 0.25, which a float holds exactly and which need few digits in text; that is why the
    // comparison at the end can be exact.
    agent.body.joints[j].axes[Body::FIRST_AXIS].angle = -40.5f + 3.25f * static_cast<float>(j);
  }
  terminal.Type("wstand_1\nq");

  ASSERT_TRUE(RunToEnd(terminal, agent, folder.Prefix()));
  EXPECT_NE(std::string::npos,
            terminal.Screen().find("state name: stand_1\nSaving agent state: stand_1\n"));

  ParseTree tree;
  unsigned position = 0;
  // Read as the motion-file loader reads a file of postures.
  tree.Parse(ParseTree::LoadFileToString(file.c_str()), position);
  ASSERT_TRUE(tree.valid);
  ASSERT_EQ(2u, tree.items.size());
  AgentBody loaded;
  // Item 0 is the earlier block, item 1 the saved one. ReadState fills the body and returns the
  // name stored in the block.
  EXPECT_EQ("stand_1", loaded.ReadState(*tree.items[1].second));
  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
    SCOPED_TRACE(NaoBot::JointName[j]);
    EXPECT_EQ(agent.body.joints[j].Axis(Body::FIRST_AXIS), loaded.joints[j].Axis(Body::FIRST_AXIS));
  }
}

TEST(ConsoleLoop, ASaveAfterAFailedFileChangeReportsTheFailure) {
  ConsoleFolder folder;
  // A folder in the way of the new state file makes both opens fail.
  std::filesystem::create_directory(folder.Prefix() + "blocked.st");
  ScriptedTerminal terminal;
  RecordingAgent agent;
  terminal.Type("fblocked.st\nwpose\nq");

  ASSERT_TRUE(RunToEnd(terminal, agent, folder.Prefix()));
  const std::string screen = terminal.Screen();
  EXPECT_NE(std::string::npos,
            screen.find("ERROR: cannot open file " + folder.Prefix() +
                        "blocked.st for writing states!\n"));
  EXPECT_NE(std::string::npos, screen.find("state name: pose\nERROR: cannot write state pose\n"));
  EXPECT_EQ(std::string::npos, screen.find("Saving"));
  // The failed change does not fall back to the first file: the pose must not turn up in
  // states.st.
  EXPECT_EQ("", Slurp(folder.Prefix() + "states.st"));
}

// The console goes on after a failed open: each save reports its own failure, and q still ends it
// in the normal way.
TEST(ConsoleLoop, WithoutADataFolderTheStartAndEverySaveSayTheyFailed) {
  TempDir dir;
  ScriptedTerminal terminal;
  RecordingAgent agent;
  terminal.Type("wa\nwb\nq");

  ASSERT_TRUE(RunToEnd(terminal, agent, dir.Path() + "/data/"));
  EXPECT_EQ(std::string(BANNER) +
                "ERROR: cannot open file states.st for writing states!\n"
                "state name: a\nERROR: cannot write state a\n"
                "state name: b\nERROR: cannot write state b\n"
                "Exiting...\n",
            terminal.Screen());
}

TEST(ConsoleLoop, EndsSoonAfterAnotherThreadStopsTheAgentEvenInsideALine) {
  // The empty case stops a console that waits for a command, the other one that is in the middle
  // of a state name.
  for (const std::string typed : {"", "wpartial"}) {
    SCOPED_TRACE(typed);
    ConsoleFolder folder;
    ScriptedTerminal terminal;
    RecordingAgent agent;
    terminal.Type(typed);
    auto done =
        std::async(std::launch::async, [&] { RunConsole(terminal, agent, folder.Prefix()); });
    // Declared after the future, so it is destroyed first: the flag is cleared before the future's
    // destructor begins to wait.
    const StopOnExit stop{agent.running};
    // Stopping only after this text has appeared makes sure the console has reached the state
    // under test.
    ASSERT_TRUE(terminal.WaitForScreen(typed.empty() ? BANNER : "state name: partial", GENEROUS));
    agent.running = false;
    ASSERT_EQ(std::future_status::ready, done.wait_for(GENEROUS));
    // A stop from outside is not answered with a Stop() call, and the half-typed name is not
    // saved.
    EXPECT_TRUE(agent.calls.empty());
    EXPECT_EQ("", Slurp(folder.Prefix() + "states.st"));
  }
}

// No q is typed, so only the exception from SendRaw can end the console in time. It is caught
// inside the console and its text closes the log line; the agent must keep running without its
// console.
TEST(ConsoleLoop, AnErrorEndsTheConsoleWithALogLineAndLeavesTheAgentRunning) {
  ConsoleFolder folder;
  LogCapture log({2});
  ScriptedTerminal terminal;
  RecordingAgent agent;
  agent.failSend = true;
  terminal.Type("o(syn)\n");

  ASSERT_TRUE(RunToEnd(terminal, agent, folder.Prefix()));
  EXPECT_EQ("A bad thing happened in the console: link gone\n", log.Text());
  EXPECT_TRUE(agent.running);
}
