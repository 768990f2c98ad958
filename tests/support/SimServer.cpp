/*
 * Runs the simulation server as a child process for the life of one object and tells tests which
 * ports to reach it on. The constructor builds the command line, spawns it with its output going
 * to a log file in the run directory, then polls the monitor port until a connection succeeds.
 * Ports come from the environment or from a pair chosen once per process, so the server and its
 * tests agree on them. A non-negative pid_ stands for a child not yet reaped, which Stop relies
 * on.
 */
#include "support/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string Environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// An unset or empty variable gives the fallback. Text that does not start with a number parses as
// 0, so it throws just as 0 or 70000 does.
std::uint16_t PortFrom(const char* name, std::uint16_t fallback) {
  const std::string text = Environment(name, "");
  if (text.empty()) return fallback;
  const long port = std::strtol(text.c_str(), nullptr, 10);
  if (port <= 0 || port > 65535) throw std::runtime_error(std::string(name) + " is no port: " + text);
  return static_cast<std::uint16_t>(port);
}

bool Listens(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Whether the child has ended, reaping it when it has.
bool Ended(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

// CTest runs each test in a process of its own, several at once: a fixed pair of ports
// let one test's server answer another's robot. Each process takes a free pair of its
// own, from a base of its process id.
std::uint16_t FreePairBase() {
  // Chosen once and kept: when the server has bound the pair, a new search would find it taken and
  // return another. Process id 12345 gives start 345, so 20690 and 20691 are tried first; the
  // search goes up in twos and wraps round after 27998.
  static const std::uint16_t base = [] {
    const auto start = static_cast<unsigned>(getpid()) % 4000u;
    for (unsigned k = 0; k < 4000u; ++k) {
      const auto agent = static_cast<std::uint16_t>(20000u + 2u * ((start + k) % 4000u));
      if (!Listens(agent) && !Listens(static_cast<std::uint16_t>(agent + 1))) return agent;
    }
    return static_cast<std::uint16_t>(3170);
  }();
  return base;
}

}  // namespace

bool SimServer::Installed() {
  const std::string prefix = Environment("SIM_PREFIX", "");
  return !prefix.empty() && std::filesystem::exists(prefix + "/bin/rcssserver3d");
}

std::uint16_t SimServer::AgentPort() { return PortFrom("SIM_AGENT_PORT", FreePairBase()); }

std::uint16_t SimServer::MonitorPort() {
  return PortFrom("SIM_MONITOR_PORT", static_cast<std::uint16_t>(FreePairBase() + 1));
}

SimServer::SimServer(bool myPosition) {
  const std::string script = Environment("SIMSERVER", std::string(VENDRIK_SOURCE_DIR) + "/../shared/sim/simserver.sh");
  std::vector<std::string> args = {"bash", script, "--prefix", Environment("SIM_PREFIX", ""), "--sync",
                                   "--field2010", "--agent-port", std::to_string(AgentPort()),
                                   "--monitor-port", std::to_string(MonitorPort()), "--rundir",
                                   runDir_.Path() + "/run", "--pidfile", runDir_.Path() + "/server.pid"};
  if (myPosition) args.push_back("--truth");
  std::vector<char*> argv;
  // The pointers refer to the strings inside args, so args must be complete before this loop and
  // stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = runDir_.Path() + "/server.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of the log: standard error is duplicated from whatever standard output is
  // at this point.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The launcher execs the server: this child is the server itself.
  const int spawned = posix_spawnp(&pid_, "bash", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + script);
  // Probed on the monitor port: an agent connection that closes at once can leave a
  // sync-mode server waiting for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Listens(MonitorPort())) {
    if (Ended(pid_)) {
      pid_ = -1;
      throw std::runtime_error("the simulation server ended at start:\n" + Output());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // A constructor that throws gets no destructor call, so the child has to be stopped here.
      Stop();
      throw std::runtime_error("the simulation server does not listen:\n" + Output());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

SimServer::~SimServer() { Stop(); }

void SimServer::Stop() {
  // Makes a repeated call harmless and keeps -1 from reaching kill, where it would signal every
  // process the caller may signal.
  if (pid_ < 0) return;
  kill(pid_, SIGINT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Ended(pid_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The process id may be reused once the child is reaped, so it must not be signalled again.
  pid_ = -1;
}

std::string SimServer::Output() const {
  std::ifstream in(runDir_.Path() + "/server.log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
