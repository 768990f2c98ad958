#pragma once

#include "runtime/logging/Timing.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include <boost/thread/mutex.hpp>

/// The logger with numbered levels. A message is written only when its level is in
/// the enabled set; levels are plain names with no order between them.
///
/// One global instance, `Log`, serves every thread (perception, action, main,
/// console). Whether a level is enabled is decided without a lock: build B logs
/// nothing, and its many per-cycle trace lines must cost every thread no more than a
/// look-up. Every line that is written takes the logger's mutex around its formatting
/// and writing, so a line never interleaves with another and the shared format buffer
/// is written by one thread at a time. The output stream is not owned: start-up keeps
/// it alive for as long as anything may log.
class Logger {
 public:
  static constexpr int FORMAT_BUFFER_SIZE = 3072;
  static constexpr int HEADER_SIZE = 128;
  /// Levels 0 to FLAGGED_LEVELS - 1 (every level the system uses) are looked up
  /// without the lock; others take it.
  static constexpr int FLAGGED_LEVELS = 64;

  /// Enables every level from lowestLevel to highestLevel inclusive.
  Logger(std::ostream& out, int lowestLevel, int highestLevel);
  ~Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  bool isInLogLevel(int level) const;
  bool addLogLevel(int level);
  bool addLogRange(int first, int last);

  /// Writes header, text and "\n".
  bool log(int level, const std::string& text);
  /// printf-style; writes header and the formatted text with no newline of its own.
  bool log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  /// Writes elapsed milliseconds (width 6, '0'-padded), ":", header, text and "\n".
  bool logWithTime(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  /// Queues a line for the next logSignal or printf-style log; writes nothing now.
  bool logFromSignal(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool logSignal();

  bool setHeader(int n);
  bool setHeader(int a, int b);
  /// Copies at most HEADER_SIZE - 1 characters.
  bool setHeader(const char* text);
  std::string getHeader() const;

  bool setOutputStream(std::ostream& out);
  std::ostream& getOutputStream() const;

  void restartTimer();
  Timing getTiming() const;

  void showLogLevels(std::ostream& out) const;

  /// For MessageComposer, for an enabled level: marks it used and returns the stream
  /// to write to.
  std::ostream* beginMessage(int level);
  /// For MessageComposer: writes one finished line to the stream captured earlier.
  void writeLine(std::ostream& out, const std::string& text);

 private:
  void flushSignalTextLocked();  // caller holds mutex_

  // Set by addLogLevel, never cleared; read by every logging thread without the lock.
  std::array<std::atomic<bool>, FLAGGED_LEVELS> flagged_{};

  mutable boost::mutex mutex_;  // guards every field below
  Timing timing_;
  char formatBuffer_[FORMAT_BUFFER_SIZE] = {};
  std::set<int> levels_;
  char header_[HEADER_SIZE] = {};
  std::ostream* out_;
  std::string signalText_;
  std::map<int, bool> usedLevels_;
};

/// The one logger of the process; writes to standard output until start-up says otherwise.
extern Logger Log;

/// Collects one line for one level and writes it when the last copy goes.
/// Usage: `MessageComposer(2) << "Parsing failed: " << text;` yields at most one line.
/// The line goes to the stream `Log` had when the composer was made.
class MessageComposer {
 public:
  explicit MessageComposer(int level);
  ~MessageComposer();
  MessageComposer(const MessageComposer&) = default;
  MessageComposer& operator=(const MessageComposer&) = delete;

  template <class T>
  MessageComposer& operator<<(const T& value) {
    if (enabled_) *buffer_ << value;
    return *this;
  }
  /// A null text appends nothing; the rest of the line is kept.
  MessageComposer& operator<<(const char* text) {
    if (enabled_ && text != nullptr) *buffer_ << text;
    return *this;
  }
  MessageComposer& operator<<(char* text) { return *this << static_cast<const char*>(text); }

 private:
  bool enabled_ = false;
  std::shared_ptr<std::ostringstream> buffer_;
  std::ostream* out_ = nullptr;
};
