/*
 * Filters messages by level and writes them to one shared stream. A logging call tests its level
 * first and returns false when it is disabled; otherwise it takes mutex_ and formats, then writes
 * or queues, under it. Lines from logFromSignal collect in signalText_ until logSignal or a
 * printf-style call writes them out. MessageComposer gathers its text in a buffer of its own and
 * needs the lock only to fetch the stream and to write the finished line.
 */
#include "runtime/logging/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>

// The range 0 to -1 is empty, so no level is enabled until addLogLevel or addLogRange is called.
Logger Log(std::cout, 0, -1);

namespace {

constexpr const char* BUFFER_TOO_SMALL = "Logger::log, buffer is too small!\n";

// Formats into buffer (at most size - 1 characters of text); reports a failure on
// standard error and leaves whatever the buffer holds.
void FormatInto(char* buffer, int size, const char* format, va_list args) {
  if (format == nullptr) {
    buffer[0] = '\0';
    return;
  }
  const int written = std::vsnprintf(buffer, static_cast<size_t>(size - 1), format, args);
  if (written < 0) std::cerr << BUFFER_TOO_SMALL;
}

}  // namespace

Logger::Logger(std::ostream& out, int lowestLevel, int highestLevel) : out_(&out) {
  addLogRange(lowestLevel, highestLevel);
}

bool Logger::isInLogLevel(int level) const {
  if (level >= 0 && level < FLAGGED_LEVELS) return flagged_[level].load();
  // Levels outside the flag array take mutex_ here, and boost::mutex is not recursive, so callers
  // must test the level before they lock.
  boost::mutex::scoped_lock lock(mutex_);
  return levels_.count(level) != 0;
}

bool Logger::addLogLevel(int level) {
  boost::mutex::scoped_lock lock(mutex_);
  // Both records are kept: levels_ serves showLogLevels and the levels outside 0 to 63, flagged_
  // the test without the lock.
  levels_.insert(level);
  usedLevels_[level] = false;
  if (level >= 0 && level < FLAGGED_LEVELS) flagged_[level].store(true);
  return true;
}

bool Logger::addLogRange(int first, int last) {
  for (int level = first; level <= last; ++level) addLogLevel(level);
  return true;
}

bool Logger::log(int level, const std::string& text) {
  if (!isInLogLevel(level)) return false;
  boost::mutex::scoped_lock lock(mutex_);
  usedLevels_[level] = true;
  *out_ << header_ << text << "\n";
  return true;
}

void Logger::flushSignalTextLocked() {
  // With nothing queued there is no output at all, not even the newline that parts queued text
  // from a line a printf-style log left open.
  if (signalText_.empty()) return;
  *out_ << "\n" << signalText_;
  signalText_.clear();
}

bool Logger::log(int level, const char* format, ...) {
  if (!isInLogLevel(level)) return false;
  boost::mutex::scoped_lock lock(mutex_);
  usedLevels_[level] = true;
  // Queued lines go out first, so they stay ahead of this newer message.
  flushSignalTextLocked();
  va_list args;
  va_start(args, format);
  FormatInto(formatBuffer_, FORMAT_BUFFER_SIZE, format, args);
  va_end(args);
  *out_ << header_ << formatBuffer_;
  return true;
}

bool Logger::logWithTime(int level, const char* format, ...) {
  if (!isInLogLevel(level)) return false;
  boost::mutex::scoped_lock lock(mutex_);
  flushSignalTextLocked();
  va_list args;
  va_start(args, format);
  FormatInto(formatBuffer_, FORMAT_BUFFER_SIZE, format, args);
  va_end(args);
  *out_ << std::setfill('0') << std::setw(6) << timing_.getElapsedTime(1000) << ":" << header_
        << formatBuffer_ << "\n";
  return true;
}

bool Logger::logFromSignal(int level, const char* format, ...) {
  if (!isInLogLevel(level)) return false;
  boost::mutex::scoped_lock lock(mutex_);
  char buffer[FORMAT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, FORMAT_BUFFER_SIZE, format, args);
  va_end(args);
  char elapsed[64];
  // The time is taken when the line is queued, not when it is written; the factor 1000 gives
  // milliseconds, so 1.2345 s becomes "1234.50: ".
  std::snprintf(elapsed, sizeof elapsed, "%2.2f: ",
                static_cast<double>(timing_.getElapsedTime(1000)));
  signalText_ += elapsed;
  signalText_ += header_;
  signalText_ += buffer;
  signalText_ += "\n";
  return true;
}

bool Logger::logSignal() {
  boost::mutex::scoped_lock lock(mutex_);
  if (signalText_.empty()) return false;
  flushSignalTextLocked();
  return true;
}

bool Logger::setHeader(int n) {
  boost::mutex::scoped_lock lock(mutex_);
  std::snprintf(header_, HEADER_SIZE, " %d: ", n);
  return true;
}

bool Logger::setHeader(int a, int b) {
  boost::mutex::scoped_lock lock(mutex_);
  std::snprintf(header_, HEADER_SIZE, "(%d, %d) ", a, b);
  return true;
}

bool Logger::setHeader(const char* text) {
  boost::mutex::scoped_lock lock(mutex_);
  if (text == nullptr) {
    header_[0] = '\0';
    return true;
  }
  std::strncpy(header_, text, HEADER_SIZE - 1);
  // strncpy adds no terminator when text has 127 characters or more, so the last byte is set here.
  header_[HEADER_SIZE - 1] = '\0';
  return true;
}

std::string Logger::getHeader() const {
  boost::mutex::scoped_lock lock(mutex_);
  return header_;
}

bool Logger::setOutputStream(std::ostream& out) {
  boost::mutex::scoped_lock lock(mutex_);
  out_ = &out;
  return true;
}

std::ostream& Logger::getOutputStream() const {
  boost::mutex::scoped_lock lock(mutex_);
  return *out_;
}

void Logger::restartTimer() {
  boost::mutex::scoped_lock lock(mutex_);
  timing_.restartTime();
}

Timing Logger::getTiming() const {
  boost::mutex::scoped_lock lock(mutex_);
  return timing_;
}

void Logger::showLogLevels(std::ostream& out) const {
  boost::mutex::scoped_lock lock(mutex_);
  for (int level : levels_) out << level << " ";
  out << "\n";
}

std::ostream* Logger::beginMessage(int level) {
  boost::mutex::scoped_lock lock(mutex_);
  usedLevels_[level] = true;
  return out_;
}

void Logger::writeLine(std::ostream& out, const std::string& text) {
  boost::mutex::scoped_lock lock(mutex_);
  out << text << "\n";
  out.flush();
}

MessageComposer::MessageComposer(int level) {
  // A disabled level costs one look-up: no lock and no string stream.
  enabled_ = Log.isInLogLevel(level);
  // A disabled composer keeps buffer_ and out_ null; operator<< and the destructor test enabled_
  // before using them.
  if (!enabled_) return;
  out_ = Log.beginMessage(level);
  buffer_ = std::make_shared<std::ostringstream>();
}

MessageComposer::~MessageComposer() {
  // Copies share buffer_, so a count of 1 marks the last one; members are destroyed after this
  // body, so this copy still counts.
  if (enabled_ && buffer_.use_count() == 1) Log.writeLine(*out_, buffer_->str());
}
