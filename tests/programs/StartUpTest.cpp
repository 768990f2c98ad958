#include "support/FakeServer.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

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

TEST(StartUp, AHostThatDoesNotResolveEndsTheStartNamingIt) {
  const ProcessResult r = RunIn(Programs()[0], {"--host", ""});
  EXPECT_EQ(1, r.exitStatus);
  EXPECT_EQ(0u, r.err.rfind("Oh, No! -> Cannot resolve host ''", 0)) << r.err;
}

TEST(StartUp, EveryProgramConnectsToTheServerItIsGiven) {
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    FakeServer server;
    const std::string port = std::to_string(server.Port());
    const ProcessResult r = RunIn(p, {"--host", FakeServer::Host(), "--port", port});
    EXPECT_TRUE(server.WaitForConnection(1));
    // Until the agent can play, a start that got this far ends saying so.
    EXPECT_EQ(1, r.exitStatus);
    EXPECT_EQ("Oh, No! -> Connected to 127.0.0.1:" + port + ", but playing is not part of this build yet",
              FirstLine(r.err));
  }
}

TEST(StartUp, TeamNameAndTrainingModeAreAcceptedOptions) {
  const ProcessResult r = RunIn(Programs()[0], {"--port", CLOSED_PORT, "-t", "Other"},
                              "console=false\nteamname=FromFile\n");
  EXPECT_EQ(std::string::npos, r.err.find("error: ")) << r.err;
  EXPECT_EQ(1, r.exitStatus);
}
