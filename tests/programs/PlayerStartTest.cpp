// The player's start-up files as the programs see them: "options.cfg", the motion
// lists, motion files given on the command line, and a run without its files.

#include "support/FakeServer.h"
#include "support/JointPlant.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Nothing is expected to listen here, so a run that gets through its start-up ends at the failed
// connection. Tests of the start-up files then need no server.
const std::string CLOSED_PORT = "1";

// RunProcess blocks until the program ends, so it runs on its own thread while the test plays the
// server. The arguments and the path are captured by value, because the thread may still use them
// after this function has returned.
std::future<ProcessResult> StartAgainst(const FakeServer& server, const TempDir& dir,
                                        std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--host", FakeServer::Host(), "--port", std::to_string(server.Port())};
  args.insert(args.end(), extra.begin(), extra.end());
  return std::async(std::launch::async, [args, workDir = dir.Path()] {
    return RunProcess(VENDRIK_B_BINARY, args, workDir);
  });
}

// One cycle is 0.02 s on both clocks: k = 0 gives now 5 and t 0, k = 3 gives now 5.06 and t 0.06.
// The play mode stays BeforeKickOff and no joint is reported.
std::string Perception(int k) {
  return "(time (now " + std::to_string(5.0 + 0.02 * k) + "))(GS (t " + std::to_string(0.02 * k) +
         ") (pm BeforeKickOff))";
}

// The size check must come first: the sizes are unsigned, so a text shorter than the tail would
// wrap the start position round.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a frame gives any effector a velocity other than 0.
bool MovesAJoint(const std::string& frame) {
  for (const auto& [joint, velocity] : JointPlant::ParseVelocities(frame)) {
    if (velocity != 0) return true;
  }
  return false;
}

// Answers the scene message with the first perception, waits for the init message, then
// plays the rest, one per "(syn)" or timed, and closes; returns the run.
ProcessResult PlayPerceptions(FakeServer& server, std::future<ProcessResult>& run,
                              std::vector<std::string> perceptions, FakeServer::Script::Pacing pacing) {
  // EXPECT and not ASSERT, since gtest's ASSERT macros need a function returning void. After a
  // failure the remaining steps still run.
  EXPECT_TRUE(server.WaitForConnection(1));
  EXPECT_TRUE(server.NextFrame().has_value());
  EXPECT_TRUE(server.Send(perceptions.front()));
  EXPECT_TRUE(server.NextFrame().has_value());
  FakeServer::Script script;
  // The first perception has already been sent by hand, so ten perceptions leave nine for the
  // script. The vector must not be empty.
  script.perceptions.assign(perceptions.begin() + 1, perceptions.end());
  script.pacing = pacing;
  script.startOnFirstFrame = false;
  script.closeWhenDone = true;
  EXPECT_TRUE(server.Play(script));
  EXPECT_TRUE(server.WaitForScriptEnd(120));
  // The close at the end of the script is what lets the program finish and this wait return. It
  // also uses up the future, so the caller cannot ask it again.
  return run.get();
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> perceptions;
  for (int k = 0; k < count; ++k) perceptions.push_back(Perception(k));
  return perceptions;
}

}  // namespace

TEST(PlayerStart, OnlySyncModeOneEndsEveryFrameWithSyn) {
  struct Case {
    const char* name;
    // nullopt writes no file at all, which is a different case from an empty one.
    std::optional<std::string> file;
    bool sync;
    bool complains;
  };
  // An unknown key is reported on stderr but does not stop the player: it still exits with 0 and
  // plays without sync mode.
  const Case cases[] = {
      {"sync-mode = 1", std::string("sync-mode = 1\n"), true, false},
      {"sync-mode = 0", std::string("sync-mode = 0\n"), false, false},
      {"empty file", std::string(""), false, false},
      {"no file", std::nullopt, false, false},
      {"unknown key", std::string("speed = 3\n"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    TempDir dir;
    WritePlayerFiles(dir);
    if (c.file) dir.Write("options.cfg", *c.file);
    std::future<ProcessResult> run = StartAgainst(server, dir);
    // Timed, because four of the five cases never send "(syn)" and a script paced by it would wait
    // for good.
    const ProcessResult r = PlayPerceptions(server, run, Numbered(10), FakeServer::Script::Pacing::TIMED);
    EXPECT_EQ(0, r.exitStatus) << r.err;
    // rfind with position 0 matches only at the start, so this says that stderr begins with
    // "error: " exactly in the cases that complain.
    EXPECT_EQ(c.complains, r.err.rfind("error: ", 0) == 0) << r.err;

    const std::vector<std::string> frames = server.Frames();
    // In sync mode the wait for the first perception says "(syn)" now and then.
    std::size_t init = 1;
    while (init < frames.size() && c.sync && frames[init] == "(syn)") ++init;
    // frames[0] is the scene message, so the search began at 1. The check keeps frames[init] in
    // range if only "(syn)" frames came.
    ASSERT_GT(frames.size(), init);
    EXPECT_EQ(std::string("(init (unum 0)(teamname Kestrelvane-Vendrik))") + (c.sync ? "(syn)" : ""), frames[init]);
    if (c.sync) {
      // Timed perceptions may come faster than cycles; each cycle still ends in "(syn)".
      EXPECT_GE(frames.size(), init + 2u);
      for (std::size_t i = init + 1; i < frames.size(); ++i) EXPECT_TRUE(EndsWith(frames[i], "(syn)")) << frames[i];
    } else {
      // Without sync mode a player sends what it does (here the pose before kick-off)
      // and never "(syn)".
      for (std::size_t i = init + 1; i < frames.size(); ++i) {
        EXPECT_EQ(std::string::npos, frames[i].find("(syn)")) << frames[i];
      }
    }
  }
}

// Each perception after the first is sent only on a "(syn)", so one left unanswered would stall
// the script and fail the wait for its end.
TEST(PlayerStart, InSyncModeEveryPerceptionIsAnsweredAndTheEndIsClean) {
  constexpr int PERCEPTIONS = 150;
  FakeServer server;
  TempDir dir;
  WritePlayerFiles(dir);
  dir.Write("options.cfg", "sync-mode = 1\n");
  std::future<ProcessResult> run = StartAgainst(server, dir);
  std::vector<std::string> perceptions = Numbered(PERCEPTIONS);
  // Pads the 71st perception to exactly 6001 characters. The spaces add no content, so its length
  // alone is what differs from its neighbours.
  perceptions[70] += std::string(6001 - perceptions[70].size(), ' ');  // dropped, yet answered
  const ProcessResult r = PlayPerceptions(server, run, perceptions, FakeServer::Script::Pacing::PER_SYN);

  EXPECT_EQ(0, r.exitStatus) << r.err;
  // The dropped perception must not be reported either.
  EXPECT_EQ("", r.err);
  const std::vector<std::string> frames = server.Frames();
  int answered = 0;
  // Starts at 2 to pass over the scene and init messages.
  for (std::size_t i = 2; i < frames.size(); ++i) answered += EndsWith(frames[i], "(syn)") ? 1 : 0;
  std::cout << "frames answered with (syn) last: " << answered << " of " << PERCEPTIONS << "\n";
  // The init message answers the first of the 150, which leaves 149 to answer; the bound allows
  // nine fewer.
  EXPECT_GE(answered, 140);
  EXPECT_EQ(PERCEPTIONS - 1, static_cast<int>(server.PerceptionsSent())) << "the first went before the script";
}

// WritePlayerFiles is left out on purpose: options.cfg is the only file this test writes, and only
// to pace the script by "(syn)".
TEST(PlayerStart, WithoutItsFilesItStartsNamesTheUnboundActionsAndStaysStill) {
  FakeServer server;
  TempDir dir;
  dir.Write("options.cfg", "sync-mode = 1\n");
  std::future<ProcessResult> run = StartAgainst(server, dir);
  const ProcessResult r = PlayPerceptions(server, run, Numbered(20), FakeServer::Script::Pacing::PER_SYN);

  EXPECT_EQ(0, r.exitStatus) << r.err;
  // Matched as one string, so the names, their order and the closing newline all count. A change
  // to the actions the player asks for must be repeated here. Other output may stand before or
  // after it.
  const std::string unbound =
      "Unbound action names: reset walk Walk TurnRight UTurnRight SideRight KickLeft KickRight "
      "KickSideLeft KickSideRight StandBack StandFront Zero Idle Bias Straight Cross FallRight "
      "FallLeft KickStart\n";
  EXPECT_NE(std::string::npos, r.err.find(unbound)) << r.err;
  const std::vector<std::string> frames = server.Frames();
  // The scene and init messages, then answers to at least 18 of the 19 scripted perceptions.
  // Without this the loop below could pass on no frames at all.
  ASSERT_GE(frames.size(), 2u + 18u);
  // With no motion bound, whatever it asks for moves no joint.
  for (std::size_t i = 2; i < frames.size(); ++i) {
    EXPECT_TRUE(EndsWith(frames[i], "(syn)")) << "frame " << i;
    EXPECT_FALSE(MovesAJoint(frames[i])) << "frame " << i << ": " << frames[i];
  }
}

TEST(PlayerStart, ANameLoadedTwiceEndsTheStart) {
  TempDir dir;
  WritePlayerFiles(dir);
  // The same file listed twice makes its action name collide on the second load.
  dir.Write("Actions/data/trajectory_datafiles.list", "Actions/data/Walk.trj\nActions/data/Walk.trj\n");
  const ProcessResult r = RunProcess(VENDRIK_B_BINARY, {"--port", CLOSED_PORT}, dir.Path());
  // A failed connection also exits with 1, so only the message below shows that the duplicate
  // ended the start.
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ(0u, r.err.rfind("Oh, No! -> Trying to insert action \"Walk\" twice", 0)) << r.err;
}

TEST(PlayerStart, LoadedFilesLoadInTheirOrderBeforeConnecting) {
  // The action file names a posture of the posture file, so only that order loads.
  TempDir dir;
  WritePlayerFiles(dir);
  dir.Write("p.st", "(State (name Extra) (NAO_RIGHT_TORSO_SHOULDER (axis1 10)))\n");
  dir.Write("a.act", "(Action (name extra) (Acting (state (name Extra))))\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool loads;
  };
  // The rows cover both ways of naming a file and a mix of them, since the order must hold across
  // the two forms.
  const Case cases[] = {
      {"positional", {"p.st", "a.act"}, true},
      {"positional, reversed", {"a.act", "p.st"}, false},
      {"load options", {"--load", "p.st", "--load", "a.act"}, true},
      {"load options, reversed", {"--load", "a.act", "--load", "p.st"}, false},
      {"a load option, then a positional one", {"--load", "p.st", "a.act"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--port", CLOSED_PORT};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = RunProcess(VENDRIK_B_BINARY, args, dir.Path());
    EXPECT_EQ(1, r.exitStatus);
    if (c.loads) {
      // Reaching the connection attempt is the proof that both files loaded, because a load error
      // ends the program earlier. The exit status is 1 in either case and cannot tell them apart.
      EXPECT_EQ(0u, r.err.rfind("Oh, No! -> Cannot connect", 0)) << r.err;
    } else {
      // The load failed before any connection was tried.
      EXPECT_EQ(0u, r.err.rfind("error: ", 0)) << r.err;
      EXPECT_EQ(std::string::npos, r.err.find("Oh, No!")) << r.err;
    }
  }
}
