#pragma once

#include "runtime/logging/Logger.h"

#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

/// Points the global Log at a string stream and enables the given levels for the life
/// of one test, then puts back standard output. Levels enabled here stay enabled (the
/// logger has no way to disable one), so tests read only the lines they captured.
class LogCapture {
 public:
  explicit LogCapture(std::initializer_list<int> levels = {1, 2}) {
    for (int level : levels) Log.addLogLevel(level);
    Log.setOutputStream(stream_);
  }
  ~LogCapture() { Log.setOutputStream(std::cout); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const { return stream_.str(); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(stream_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

 private:
  std::ostringstream stream_;
};
