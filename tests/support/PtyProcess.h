#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

/// A program run on a pseudo-terminal, as an operator starts it in a terminal window:
/// standard input, output and error are the terminal, TERM is "vt100", and the window
/// is `rows` by `columns`. The test types keys and waits for text on the screen
/// stream; every wait has a time-out. The output is read only while a wait runs, so a
/// program that writes a lot pauses between waits and goes on at the next one.
///
/// One test thread uses an instance. A program still running when the object goes is
/// killed and reaped.
class PtyProcess {
 public:
  PtyProcess(const std::string& program, const std::vector<std::string>& args,
             const std::string& workDir, int rows = 50, int columns = 200);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  /// Writes the bytes as if typed; false when they could not all be written.
  bool Type(const std::string& bytes);
  /// Waits until everything output so far contains `text`; false after the time-out or
  /// when the program ended without showing it.
  bool WaitForOutput(const std::string& text, double timeoutSeconds = 30);
  /// Waits for the program to end, reading its output meanwhile: its exit status, -1
  /// when a signal ended it, nullopt after the time-out.
  std::optional<int> WaitForExit(double timeoutSeconds = 30);
  /// Everything output so far, terminal control sequences included.
  const std::string& Output() const { return output_; }

 private:
  // Reads what the program wrote within waitMs; false once the terminal is closed,
  // and from then on only waits.
  bool ReadSome(int waitMs);
  // Reaps the program if it ended; true when it has.
  bool Reap();

  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  std::optional<int> status_;
  std::string output_;
};
