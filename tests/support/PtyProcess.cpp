#include "support/PtyProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point Deadline(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(seconds));
}

// The caller's environment for a vt100 terminal of the window's size; curses takes
// LINES and COLUMNS over the window size, so they go.
std::vector<std::string> TerminalEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("TERM=", 0) == 0 || text.rfind("LINES=", 0) == 0 ||
        text.rfind("COLUMNS=", 0) == 0) {
      continue;
    }
    env.push_back(text);
  }
  env.push_back("TERM=vt100");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

PtyProcess::PtyProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workDir, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
  }
  // Other tests may spawn programs meanwhile; they must not inherit this terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_adddup2(&actions, slave, fd);
  }
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own, as a shell gives a program it starts.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = TerminalEnvironment();
  std::vector<char*> argv = Pointers(argvTexts);
  std::vector<char*> envp = Pointers(envTexts);
  const int spawned =
      posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(slave);
  if (spawned != 0) {
    close(master_);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  }
}

PtyProcess::~PtyProcess() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  close(master_);
}

bool PtyProcess::Type(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool PtyProcess::ReadSome(int waitMs) {
  if (closed_) {
    // Only the program's exit is left to wait for.
    poll(nullptr, 0, waitMs);
    return false;
  }
  pollfd input{master_, POLLIN, 0};
  const int ready = poll(&input, 1, waitMs);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && errno == EINTR) return true;
  // EIO: every descriptor of the terminal's program side is closed.
  closed_ = true;
  return false;
}

bool PtyProcess::Reap() {
  if (status_) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool PtyProcess::WaitForOutput(const std::string& text, double timeoutSeconds) {
  const Clock::time_point deadline = Deadline(timeoutSeconds);
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    if (!ReadSome(50) && Reap()) return output_.find(text) != std::string::npos;
  }
  return true;
}

std::optional<int> PtyProcess::WaitForExit(double timeoutSeconds) {
  const Clock::time_point deadline = Deadline(timeoutSeconds);
  while (!Reap()) {
    if (Clock::now() >= deadline) return std::nullopt;
    // Draining the terminal lets a program blocked on a full terminal go on.
    ReadSome(50);
  }
  // The program's last output may still sit in the terminal after it was reaped.
  while (!closed_ && Clock::now() < deadline && ReadSome(50)) {
  }
  return status_;
}
