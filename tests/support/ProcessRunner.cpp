/*
 * Runs child processes with captured output and provides scratch directories for tests. RunProcess
 * spawns the child with pipes on its output streams, drains both pipes until they close or the
 * deadline passes, and then reaps the child for its exit code or signal. Reading both together
 * matters: a child blocked on one full pipe would never finish while the parent waited on the
 * other.
 */
#include "support/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace {

void ReadAvailable(int& fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    close(fd);
    fd = -1;
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, double timeoutSeconds) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below do
  // not carry the flag and survive as its output streams.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write ends, or the pipes would never report end of file and the
  // loop below would run to the time-out.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error("cannot start " + program);
  }

  ProcessResult result;
  int outFd = outPipe[0];
  int errFd = errPipe[0];
  // A fixed deadline on the steady clock bounds the whole loop; each poll gets only the time left,
  // so steady output does not extend it.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
  while (outFd >= 0 || errFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // Output read before the kill stays in the result. The child is still reaped below, which
      // leaves no zombie.
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (outFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadAvailable(outFd, result.out);
    if (errFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadAvailable(errFd, result.err);
  }
  if (outFd >= 0) close(outFd);
  if (errFd >= 0) close(errFd);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // After a time-out kill this is normally SIGKILL, while exitStatus keeps its initial -1.
    result.signal = WTERMSIG(status);
  }
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vendrik-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in the string itself, so pattern then holds the real
  // path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relativePath, const std::string& content) const {
  const std::filesystem::path file = std::filesystem::path(path_) / relativePath;
  std::filesystem::create_directories(file.parent_path());
  // Binary mode writes the bytes unchanged, and opening truncates, so a second write to the same
  // path replaces the first.
  std::ofstream out(file, std::ios::binary);
  out << content;
  return file.string();
}
