/*
 * Tests the key commands of the console without a terminal. HandleConsoleKey takes the state, a
 * key and the line typed with it, changes the state and returns a reply: text to show and, where
 * needed, a velocity, a name to save under, a line to send or a request to stop. Most tests replay
 * some keys on a new ConsoleState and check the reply to the last one. StartConsole and the 'f'
 * key also open the state file, so those tests work in temporary directories, with a prefix that
 * already ends in a slash.
 */
#include "runtime/console/ConsoleKeys.h"

#include "tests/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <curses.h>
#include <unistd.h>

namespace {

// One key press, with the text line that belongs to it; the line is empty for keys that take none.
struct Key {
  int key;
  std::string line;
};

const char* const HELP_TEXT =
    "\t* h: this help!\n\t* a <act name>: run an action after the current action\n"
    "\t* a stop: stop current action\n\t* w <state name>: save the current agent state in "
    "the file\n\t* f <file name>: open state file with the given name\n\t   for writing. "
    "(default: states.st)\n\t* o <command>: 'command' will be sent to the server "
    "directly\n\t* e: select neck\n\t* s/d: select left/right hand\n\t* z/c: select "
    "left/right leg\n\t* 1..6: select joint number\n\t* Arrow keys: increase/decrease "
    "joint velocity\n\t* q: quit!\n\n";

// Rates print with six decimals, and a joint that was never driven shows zeros.
const char* const NO_RATES = "Current rates: 0.000000 0.000000\n";

// Reads the whole file as text. A file that cannot be opened gives an empty string, so a
// comparison with expected content fails.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ConsoleKeys, KeysWithoutCallsShowTheirTextAndChangeTheSelection) {
  struct Case {
    const char* name;
    std::vector<Key> before;
    Key key;
    std::string text;
    NaoBot::Joint joint;  // the joint the arrows drive afterwards
  };
  // A new state has the left hand and joint number 1 selected. The neck has 2 joints, a hand 4 and
  // a leg 6. A number above that is lowered to the part's highest, so '5' on the hand becomes 4,
  // and a number kept from another part is corrected the same way. Rates are shown when the
  // selection changes, not when the same one is chosen again.
  const Case cases[] = {
      {"5 on a hand is corrected to 4", {}, {'5', ""},
       std::string("Illegal joint number!\njoint number: 4\n") + NO_RATES,
       NaoBot::NAO_LEFT_ELBOW_LARM},
      {"3 on the neck is corrected to 2", {{'e', ""}}, {'3', ""},
       std::string("Illegal joint number!\njoint number: 2\n") + NO_RATES, NaoBot::NAO_NECK_TORSO},
      {"a part change corrects the kept number", {{'z', ""}, {'6', ""}}, {'e', ""},
       std::string("Neck selected\nIllegal joint number!\njoint number: 2\n") + NO_RATES,
       NaoBot::NAO_NECK_TORSO},
      {"a part change keeps a number the part has", {{'3', ""}}, {'c', ""},
       std::string("Right leg selected\n") + NO_RATES, NaoBot::NAO_RIGHT_HIP2_THIGH},
      {"a legal number on a leg", {{'z', ""}}, {'6', ""},
       std::string("joint number: 6\n") + NO_RATES, NaoBot::NAO_LEFT_ANKLE_FOOT},
      {"the selection already made shows no rates", {}, {'s', ""}, "Left hand selected\n",
       NaoBot::NAO_LEFT_TORSO_SHOULDER},
      {"the number already chosen shows no rates", {}, {'1', ""}, "joint number: 1\n",
       NaoBot::NAO_LEFT_TORSO_SHOULDER},
      {"rates are kept per joint and shown again", {{KEY_LEFT, ""}, {'d', ""}}, {'s', ""},
       "Left hand selected\nCurrent rates: 0.100000 0.000000\n", NaoBot::NAO_LEFT_TORSO_SHOULDER},
      {"right hand", {}, {'d', ""}, std::string("Right hand selected\n") + NO_RATES,
       NaoBot::NAO_RIGHT_TORSO_SHOULDER},
      {"help", {}, {'h', ""}, HELP_TEXT, NaoBot::NAO_LEFT_TORSO_SHOULDER},
      {"an action name is only shown", {}, {'a', "walk fast"}, "Set as next action: walk fast\n",
       NaoBot::NAO_LEFT_TORSO_SHOULDER},
      {"an unknown key", {}, {'x', ""}, "Unknown command entered: x\n",
       NaoBot::NAO_LEFT_TORSO_SHOULDER},
      {"7 is no joint number", {}, {'7', ""}, "Unknown command entered: 7\n",
       NaoBot::NAO_LEFT_TORSO_SHOULDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new state, so selections and rates do not carry over from the case
    // before.
    ConsoleState state;
    for (const Key& k : c.before) HandleConsoleKey(state, k.key, k.line);
    const ConsoleReply reply = HandleConsoleKey(state, c.key.key, c.key.line);
    EXPECT_EQ(c.text, reply.text);
    // None of these keys asks the caller to act. The optional parts of the reply must be empty, or
    // something would be sent or saved by mistake.
    EXPECT_FALSE(reply.velocity);
    EXPECT_FALSE(reply.saveName);
    EXPECT_FALSE(reply.send);
    EXPECT_FALSE(reply.stop);
    EXPECT_EQ(c.joint, state.currentJoint);
  }
}

TEST(ConsoleKeys, ArrowKeysChangeTheRatesOfTheSelectedJointAndAskToSendThem) {
  struct Case {
    const char* name;
    std::vector<Key> before;
    int arrow;
    std::string text;
    NaoBot::Joint joint;
    float first;
    float second;
  };
  // Left and right change the first rate by +0.1 and -0.1, up and down the second one. The text
  // names the joint's effector, so joint number 1 on the neck shows he2. No row chooses a joint
  // after an arrow, so the arrow has to act on the selection made before it.
  const Case cases[] = {
      {"the first arrow drives the joint the start selection names", {}, KEY_LEFT,
       "(lae1 0.100000 0.000000)\n", NaoBot::NAO_LEFT_TORSO_SHOULDER, 0.1f, 0},
      {"right lowers the first rate", {{'c', ""}, {'4', ""}}, KEY_RIGHT,
       "(rle4 -0.100000 0.000000)\n", NaoBot::NAO_RIGHT_THIGH_SHANK, -0.1f, 0},
      {"down lowers the second rate", {{'e', ""}}, KEY_DOWN, "(he2 0.000000 -0.100000)\n",
       NaoBot::NAO_HEAD_NECK, 0, -0.1f},
      {"after a corrected number", {{'5', ""}}, KEY_LEFT, "(lae4 0.100000 0.000000)\n",
       NaoBot::NAO_LEFT_ELBOW_LARM, 0.1f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleState state;
    for (const Key& k : c.before) HandleConsoleKey(state, k.key, k.line);
    const ConsoleReply reply = HandleConsoleKey(state, c.arrow, "");
    EXPECT_EQ(c.text, reply.text);
    // The test must end here if no velocity came back, because the lines below read through the
    // optional.
    ASSERT_TRUE(reply.velocity);
    EXPECT_EQ(c.joint, reply.velocity->joint);
    EXPECT_FLOAT_EQ(c.first, reply.velocity->first);
    EXPECT_FLOAT_EQ(c.second, reply.velocity->second);
  }
}

TEST(ConsoleKeys, UpThreeTimesRaisesTheSecondRateAndKeepsTheFirst) {
  ConsoleState state;
  ConsoleReply reply;
  for (int i = 1; i <= 3; ++i) {
    reply = HandleConsoleKey(state, KEY_UP, "");
    ASSERT_TRUE(reply.velocity);
    EXPECT_EQ(NaoBot::NAO_LEFT_TORSO_SHOULDER, reply.velocity->joint);
    EXPECT_EQ(0.0f, reply.velocity->first);
    // 0.1 has no exact binary form and the steps add up, hence the tolerance. The first rate is
    // never changed and can be compared exactly.
    EXPECT_NEAR(0.1 * i, reply.velocity->second, 1e-6);
  }
  EXPECT_EQ("(lae1 0.000000 0.300000)\n", reply.text);
}

TEST(ConsoleKeys, QuitAsksToStopAndOSendsTheLineUnchecked) {
  ConsoleState state;
  const ConsoleReply quit = HandleConsoleKey(state, 'q', "");
  EXPECT_EQ("Exiting...\n", quit.text);
  EXPECT_TRUE(quit.stop);

  // An empty line is still something to send. The reply then holds an empty string, which differs
  // from holding none, so the caller has to test the optional and not the text.
  for (const std::string line : {"(beam 1 2 3)", "not ( even balanced", ""}) {
    SCOPED_TRACE(line);
    const ConsoleReply send = HandleConsoleKey(state, 'o', line);
    ASSERT_TRUE(send.send);
    EXPECT_EQ(line, *send.send);
    EXPECT_EQ("", send.text);
    EXPECT_FALSE(send.stop);
  }
}

TEST(ConsoleKeys, StateNamesThatWouldSpoilTheFileAreRefused) {
  ConsoleState state;
  // A space would end the name when the file is read back, and a bracket would break the nesting
  // of the State block. Letters outside ASCII, slashes, tabs and an empty name are refused as
  // well.
  for (const std::string name : {"a b", "x/y", "p(1)", "", "tab\there", "ünï"}) {
    SCOPED_TRACE(name);
    const ConsoleReply reply = HandleConsoleKey(state, 'w', name);
    EXPECT_EQ("ERROR: invalid state name: " + name + "\n", reply.text);
    EXPECT_FALSE(reply.saveName);
  }
  // Letters, digits, underscore and hyphen pass, and a name may begin with a digit. The name is
  // handed back for the caller to save under, with no text to show yet.
  for (const std::string name : {"stand", "Kick_Left-2", "007"}) {
    SCOPED_TRACE(name);
    const ConsoleReply reply = HandleConsoleKey(state, 'w', name);
    EXPECT_EQ("", reply.text);
    ASSERT_TRUE(reply.saveName);
    EXPECT_EQ(name, *reply.saveName);
  }
}

TEST(ConsoleKeys, TheStartOpensTheDefaultFileForAppendingOrReportsIt) {
  TempDir dir;
  const std::string existing = dir.Write("data/states.st", "(State (name old))\n");
  {
    // The state's scope ends before the file is read, so its stream is closed and "new" has
    // reached the file.
    ConsoleState state(dir.Path() + "/data/");
    EXPECT_EQ("User command input activated, to see available commands enter 'help' or 'h'\n",
              StartConsole(state));
    state.stateFile << "new\n";
  }
  EXPECT_EQ("(State (name old))\nnew\n", Slurp(existing));

  TempDir fresh;
  std::filesystem::create_directory(fresh.Path() + "/data");
  {
    // Here the directory exists but the file does not, and starting has to create it.
    ConsoleState state(fresh.Path() + "/data/");
    StartConsole(state);
    EXPECT_TRUE(state.stateFile.is_open());
  }
  EXPECT_TRUE(std::filesystem::exists(fresh.Path() + "/data/states.st"));

  // Opening a file does not create its directory, so this start fails. The greeting is shown all
  // the same, followed by an error that gives the file name without the prefix.
  ConsoleState missing(fresh.Path() + "/absent/");
  EXPECT_EQ("User command input activated, to see available commands enter 'help' or 'h'\n"
            "ERROR: cannot open file states.st for writing states!\n",
            StartConsole(missing));
  EXPECT_FALSE(missing.stateFile.is_open());
}

TEST(ConsoleKeys, AStateFileThatCannotBeReadIsAppendedToNotEmptied) {
  // Root reads any file, so the first open would not fail.
  if (geteuid() == 0) GTEST_SKIP() << "needs a user that file permissions apply to";
  TempDir dir;
  const std::string existing = dir.Write("data/states.st", "(State (name old))\n");
  // With write permission alone, an attempt to open the file for reading fails although the file
  // exists. That failure must not be taken as a missing file and lead to one that is emptied.
  std::filesystem::permissions(existing, std::filesystem::perms::owner_write);
  {
    ConsoleState state(dir.Path() + "/data/");
    StartConsole(state);
    ASSERT_TRUE(state.stateFile.is_open());
    state.stateFile << "new\n";
  }
  // Reading is allowed again so that Slurp can check the content.
  std::filesystem::permissions(existing, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write);
  EXPECT_EQ("(State (name old))\nnew\n", Slurp(existing));
}

TEST(ConsoleKeys, FileKeyOpensOnlyPlainNamesUnderThePrefix) {
  TempDir dir;
  const std::string prefix = dir.Path() + "/data/";
  std::filesystem::create_directory(prefix);
  ConsoleState state(prefix);
  // This opens the default file, which gives the loop below an open file that a refused name must
  // not close.
  StartConsole(state);

  // A slash, a leading dot, a space and an empty name are each refused. Dots inside a name are
  // fine, as kicks.v2.st shows further down.
  for (const std::string name : {"../x", ".hidden", "a/b", "", "a b.st"}) {
    SCOPED_TRACE(name);
    const ConsoleReply reply = HandleConsoleKey(state, 'f', name);
    EXPECT_EQ("ERROR: invalid file name: " + name + "\n", reply.text);
    // The file open before stays the one saves go to.
    EXPECT_TRUE(state.stateFile.is_open());
  }
  // Joined to the prefix, "../x" would have landed beside the data directory.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/x"));

  const ConsoleReply opened = HandleConsoleKey(state, 'f', "kicks.v2.st");
  EXPECT_EQ("State file set to: " + prefix + "kicks.v2.st\n", opened.text);
  EXPECT_TRUE(std::filesystem::exists(prefix + "kicks.v2.st"));

  // Removing the directory makes the next open fail although the name itself is valid.
  std::filesystem::remove_all(prefix);
  const ConsoleReply failed = HandleConsoleKey(state, 'f', "gone.st");
  EXPECT_EQ("ERROR: cannot open file " + prefix + "gone.st for writing states!\n", failed.text);
  // A failed open differs from a refused name: the earlier file is closed by then, so no file is
  // left for saving.
  EXPECT_FALSE(state.stateFile.is_open());
}
