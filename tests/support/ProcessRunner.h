#pragma once

#include <string>
#include <vector>

/// What a finished (or killed) child process left behind.
struct ProcessResult {
  int exitStatus = -1;     // exit code, or -1 when killed by a signal or the time-out
  int signal = 0;          // the signal that ended it, 0 if none
  bool timedOut = false;
  std::string out;         // standard output
  std::string err;         // standard error
};

/// Runs a program in a working directory with the given arguments, feeding it nothing
/// on standard input, and waits at most timeoutSeconds before killing it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, double timeoutSeconds = 60);

/// A fresh empty directory under the system's temporary directory, removed with its
/// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  /// Writes a file below the directory (creating missing folders) and returns its path.
  std::string Write(const std::string& relativePath, const std::string& content) const;

 private:
  std::string path_;
};
