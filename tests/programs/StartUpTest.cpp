#include "support/FakeServer.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/PtyProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Program {
  const char* name;
  const char* path;
  bool logsErrors;  // builds A and C enable levels 1 and 2 at start
};

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
#ifdef VENDRIK_A_BINARY
      {"vendrik-a", VENDRIK_A_BINARY, true},
#endif
      {"vendrik-b", VENDRIK_B_BINARY, false},
#ifdef VENDRIK_C_BINARY
      {"vendrik-c", VENDRIK_C_BINARY, true},
#endif
  };
  return programs;
}

// A port with nothing listening on it: the test binds none, and start-up fails to connect.
const std::string CLOSED_PORT = "1";

ProcessResult RunIn(const Program& program, const std::vector<std::string>& args,
                  const std::string& configFile = "") {
  TempDir dir;
  WritePlayerFiles(dir);
  if (!configFile.empty()) dir.Write("general-options.cfg", configFile);
  return RunProcess(program.path, args, dir.Path());
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST(StartUp, HelpWithVersionPrintsOnlyTheOptionTable) {
  std::string first;
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const ProcessResult r = RunIn(p, {"--help", "--version"});
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_NE(std::string::npos, r.out.find("Allowed options:"));
    EXPECT_NE(std::string::npos, r.out.find("Generic options:"));
    EXPECT_NE(std::string::npos, r.out.find("set connection port value (default 3100)"));
    EXPECT_NE(std::string::npos, r.out.find("--console"));
    EXPECT_NE(std::string::npos, r.out.find("--train"));
    EXPECT_EQ(std::string::npos, r.out.find("Rezad Agent"));
    EXPECT_EQ("", r.err);
    if (first.empty()) first = r.out;
    EXPECT_EQ(first, r.out) << "help differs between programs";
  }
}

TEST(StartUp, VersionPrintsTheBannerFirst) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const ProcessResult r = RunIn(p, {"--version"});
    EXPECT_EQ(0, r.exitStatus);
    EXPECT_EQ("Kestrelvane-Vendrik 3D 2010 Rezad Agent.", FirstLine(r.out));
  }
}

TEST(StartUp, OptionErrorsEndWithStatusOneAndAReason) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string configFile;
  };
  const Case cases[] = {
      {"port above range", {"--port", "70000"}, ""},
      {"port not a number", {"--port", "abc"}, ""},
      {"negative port", {"--port", "-1"}, ""},
      {"negative port in the file", {}, "port=-5\n"},
      {"unknown option", {"--no-such-option"}, ""},
      {"unknown key in the file", {}, "colour=red\n"},
      {"help in the file", {}, "help=1\n"},
      {"unknown training mode", {"--train", "chess"}, ""},
      {"empty team name", {"-t", ""}, ""},
      {"team name of two words", {"-t", "two words"}, ""},
      {"team name that would end the init message", {"-t", "x))(beam 1 1 0"}, ""},
      {"empty team name in the file", {}, "teamname=\n"},
      {"command line wins over the file", {"--port", "70000"}, "port=" + CLOSED_PORT + "\n"},
  };
  for (const Program& p : Programs()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.name);
      const ProcessResult r = RunIn(p, c.args, c.configFile);
      EXPECT_EQ(1, r.exitStatus);
      EXPECT_EQ(0u, r.err.rfind("error: ", 0)) << r.err;
      EXPECT_EQ(std::string::npos, r.err.find("Oh, No!")) << "must not try to connect";
    }
  }
}

TEST(StartUp, AFileValueHiddenByTheCommandLineIsNotRead) {
  // The file's port would be an error; the command line's value wins before it is read.
  const ProcessResult r = RunIn(Programs()[0], {"--port", CLOSED_PORT}, "port=70000\nhost=127.0.0.1\n");
  EXPECT_EQ(std::string::npos, r.err.find("error: ")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Oh, No! -> ")) << r.err;
}

TEST(StartUp, LogFileInAMissingDirectoryEndsTheStart) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const ProcessResult r = RunIn(p, {"--port", CLOSED_PORT, "--logfile", "no/such/dir/log.txt"});
    EXPECT_EQ(1, r.exitStatus);
    const std::string reason = "Oh, No! -> Cannot open log file: no/such/dir/log.txt";
    EXPECT_EQ(reason, FirstLine(r.err));
    if (p.logsErrors) {
      EXPECT_EQ(reason, FirstLine(r.out));
    } else {
      EXPECT_EQ("", r.out);
    }
  }
}

TEST(StartUp, NoServerEndsWithStatusOneAndOnlyBuildsAAndCLogIt) {
  const std::string reason = "Oh, No! -> Cannot connect to 127.0.0.1:" + CLOSED_PORT + ": Connection refused";
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const ProcessResult r = RunIn(p, {"--port", CLOSED_PORT});
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ(reason, FirstLine(r.err));
    if (p.logsErrors) {
      EXPECT_EQ(reason, FirstLine(r.out));
    } else {
      EXPECT_EQ("", r.out);
    }
  }
}

TEST(StartUp, AFailedConsoleStartShowsItsReasonOnTheRestoredTerminal) {
  TempDir dir;
  WritePlayerFiles(dir);
  PtyProcess program(VENDRIK_B_BINARY, {"--console", "--port", CLOSED_PORT}, dir.Path());
  // The keypad switched on means curses is up; the failed start then waits for a key.
  ASSERT_TRUE(program.WaitForOutput("\033[?1h\033=")) << program.Output();
  ASSERT_TRUE(program.Type("x"));
  EXPECT_EQ(std::optional<int>(1), program.WaitForExit()) << program.Output();
  const std::string& out = program.Output();
  const std::string reason = "Oh, No! -> Cannot connect to 127.0.0.1:" + CLOSED_PORT + ": Connection refused";
  const std::size_t at = out.rfind(reason);
  ASSERT_NE(std::string::npos, at) << out;
  // No curses output follows: anything written before the screen was given back is
  // wiped by the screen's clearing or by the terminal's switch back from it.
  EXPECT_EQ(std::string::npos, out.find('\033', at)) << out;
}

TEST(StartUp, AHostThatDoesNotResolveEndsTheStartNamingIt) {
  const ProcessResult r = RunIn(Programs()[0], {"--host", ""});
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ(0u, r.err.rfind("Oh, No! -> Cannot resolve host ''", 0)) << r.err;
}

namespace {

// Runs a program against a fake server it is told about, on its own thread, so that
// the test can play the server meanwhile.
std::future<ProcessResult> StartAgainst(const Program& program, const FakeServer& server, const TempDir& dir,
                                        std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--host", FakeServer::Host(), "--port", std::to_string(server.Port())};
  args.insert(args.end(), extra.begin(), extra.end());
  return std::async(std::launch::async, [path = program.path, args, workDir = dir.Path()] {
    return RunProcess(path, args, workDir);
  });
}

std::string Perception(int k) { return "(time (now " + std::to_string(5.0 + 0.02 * k) + "))"; }

}  // namespace

TEST(StartUp, PlayAnnouncesTheRobotAndAnswersEveryPerceptionUntilTheServerCloses) {
  constexpr int PERCEPTIONS = 30;
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    FakeServer server;
    TempDir dir;
    WritePlayerFiles(dir);
    dir.Write("options.cfg", "sync-mode = 1\n");
    std::future<ProcessResult> run = StartAgainst(p, server, dir);

    ASSERT_TRUE(server.WaitForConnection(1));
    EXPECT_EQ("(scene rsg/agent/nao/nao.rsg)", server.NextFrame().value_or("<none>"));
    ASSERT_TRUE(server.Send(Perception(0)));
    // The wait for the first perception says "(syn)" now and then; the init answers it.
    EXPECT_EQ("(init (unum 0)(teamname Kestrelvane-Vendrik))(syn)",
              server.NextFrameContaining("(init").value_or("<none>"));
    // From here on a sync-mode server: each perception waits for the "(syn)" of the last.
    FakeServer::Script script;
    for (int k = 1; k <= PERCEPTIONS; ++k) script.perceptions.push_back(Perception(k));
    script.closeWhenDone = true;
    ASSERT_TRUE(server.Play(script));
    ASSERT_TRUE(server.WaitForScriptEnd());

    const ProcessResult r = run.get();
    EXPECT_EQ(0, r.exitStatus) << r.err;
    std::vector<std::string> frames = server.Frames();
    std::size_t init = 1;
    while (init < frames.size() && frames[init] == "(syn)") ++init;
    frames.erase(frames.begin() + 1, frames.begin() + static_cast<std::ptrdiff_t>(init));
    ASSERT_GE(frames.size(), 2u + PERCEPTIONS - 1);  // the last answer may meet the closed link
    ASSERT_LE(frames.size(), 2u + PERCEPTIONS);
    // A player that plays answers with its commands; the answer ends with the one "(syn)".
    for (std::size_t i = 2; i < frames.size(); ++i) {
      const std::string& frame = frames[i];
      EXPECT_EQ(frame.size() - 5, frame.find("(syn)")) << "frame " << i << ": " << frame;
    }
  }
}

TEST(StartUp, WithoutSyncModeOnlyCommandsAreSentAfterInit) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    FakeServer server;
    TempDir dir;
    WritePlayerFiles(dir);
    std::future<ProcessResult> run = StartAgainst(p, server, dir, {"-t", "Other"});
    ASSERT_TRUE(server.WaitForConnection(1));
    FakeServer::Script script;
    for (int k = 0; k < 10; ++k) script.perceptions.push_back(Perception(k));
    script.pacing = FakeServer::Script::Pacing::TIMED;
    script.closeWhenDone = true;
    ASSERT_TRUE(server.Play(script));
    const ProcessResult r = run.get();
    EXPECT_EQ(0, r.exitStatus) << r.err;
    const std::vector<std::string> frames = server.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ("(scene rsg/agent/nao/nao.rsg)", frames[0]);
    EXPECT_EQ("(init (unum 0)(teamname Other))", frames[1]);
    // No empty frame for a cycle with nothing to say, and no "(syn)".
    for (std::size_t i = 2; i < frames.size(); ++i) {
      EXPECT_FALSE(frames[i].empty()) << "frame " << i;
      EXPECT_EQ(std::string::npos, frames[i].find("(syn)")) << "frame " << i << ": " << frames[i];
    }
  }
}

TEST(StartUp, TheTeamNameComesFromTheCommandLineOrTheOptionFile) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string optionFile;
    const char* team;
  };
  const Case cases[] = {
      {"command line", {"-t", "Other"}, "", "Other"},
      {"option file", {}, "console=false\nteamname=FromFile\n", "FromFile"},
      {"both: the command line wins", {"--teamname", "Other"}, "teamname=FromFile\n", "Other"},
      {"neither", {}, "", "Kestrelvane-Vendrik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    TempDir dir;
    if (!c.optionFile.empty()) dir.Write("general-options.cfg", c.optionFile);
    std::future<ProcessResult> run = StartAgainst(Programs()[0], server, dir, c.args);
    ASSERT_TRUE(server.WaitForConnection(1));
    EXPECT_EQ("(scene rsg/agent/nao/nao.rsg)", server.NextFrame().value_or("<none>"));
    ASSERT_TRUE(server.Send(Perception(0)));
    EXPECT_EQ(std::string("(init (unum 0)(teamname ") + c.team + "))", server.NextFrame().value_or("<none>"));
    ASSERT_TRUE(server.Close());
    const ProcessResult r = run.get();
    EXPECT_EQ(0, r.exitStatus) << r.err;
  }
}

// A start against something that is no simulation server, or one that goes away
// before it ever sent a perception, failed: status 1 and the reason on standard error,
// naming what arrived. A server that closes after play is the normal end.
TEST(StartUp, ALinkThatBreaksOrClosesBeforeTheFirstPerceptionEndsWithStatusOne) {
  struct Case {
    const char* name;
    std::string perception;  // sent after the scene, unless empty
    std::string bytes;       // then these raw bytes, then the server closes
    int status;
    std::string reason;  // the start of the line on standard error
  };
  const Case cases[] = {
      {"an HTTP peer", "", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", 1,
       "Oh, No! -> Received \"HTTP/1.1 400 Bad Request\\r\\n"},
      {"unframed text", "", "hello, is this the server?\n", 1, "Oh, No! -> Received \"hello, is this"},
      {"a close before the first perception", "", "", 1,
       "Oh, No! -> The server closed the connection before its first perception"},
      {"a frame cut short after play", Perception(0), FakeServer::Header(100) + "(time (n", 1,
       "Oh, No! -> The server closed the connection inside a frame of 100 bytes"},
      {"a close after play", Perception(0), "", 0, ""},
  };
  for (const Program& p : Programs()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", " + c.name);
      FakeServer server;
      TempDir dir;
      std::future<ProcessResult> run = StartAgainst(p, server, dir);
      ASSERT_TRUE(server.WaitForConnection(1));
      ASSERT_TRUE(server.NextFrame());  // the scene
      if (!c.perception.empty()) {
        ASSERT_TRUE(server.Send(c.perception));
        ASSERT_TRUE(server.NextFrameContaining("(init "));
      }
      if (!c.bytes.empty()) {
        ASSERT_TRUE(server.SendRaw(c.bytes));
      }
      server.Close();  // the program may have closed first, on what it received
      const ProcessResult r = run.get();
      EXPECT_EQ(c.status, r.exitStatus) << r.err;
      // Standard error may also name actions the player could not bind (no run directory).
      const std::size_t oh = r.err.find("Oh, No! -> ");
      if (c.reason.empty()) {
        EXPECT_EQ(std::string::npos, oh) << r.err;
        EXPECT_EQ(std::string::npos, r.out.find("Oh")) << r.out;
      } else {
        ASSERT_NE(std::string::npos, oh) << r.err;
        EXPECT_EQ(oh, r.err.find(c.reason)) << r.err;
        EXPECT_EQ(oh, r.err.rfind("Oh, No! -> ")) << "one line: " << r.err;
        EXPECT_EQ(std::string::npos, r.out.find("iostream error")) << r.out;
      }
    }
  }
}

// The log file is emptied at the start, gets the lines, and wins over the console
// window when both are asked for.
TEST(StartUp, ALogFileTakesTheLinesFromTheStartOnEvenInConsoleMode) {
  for (const Program& p : Programs()) {
    if (!p.logsErrors) continue;
    SCOPED_TRACE(p.name);
    FakeServer server;
    TempDir dir;
    WritePlayerFiles(dir);  // a player with a home beams there without a complaint
    const std::string logFile = dir.Write("run.log", "a line of an earlier run\n");
    PtyProcess program(p.path,
                       {"--console", "--logfile", "run.log", "--host", FakeServer::Host(), "--port",
                        std::to_string(server.Port())},
                       dir.Path());
    ASSERT_TRUE(server.WaitForConnection(1));
    ASSERT_TRUE(server.NextFrame());  // the scene
    ASSERT_TRUE(server.Send(Perception(0) + "(Weather (rain))"));
    ASSERT_TRUE(server.NextFrameContaining("(init "));
    ASSERT_TRUE(program.WaitForOutput("User command input activated")) << program.Output();
    ASSERT_TRUE(program.Type("q"));
    EXPECT_EQ(std::optional<int>(0), program.WaitForExit()) << program.Output();

    std::ifstream in(logFile);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("Unknown sense received: Weather\nWm is not active any more\n", logged);
    EXPECT_EQ(std::string::npos, program.Output().find("Unknown sense")) << program.Output();
  }
}
