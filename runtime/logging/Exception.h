#pragma once

#include <exception>
#include <string>

/// The system's error: a standard exception carrying a message. Thrown where the
/// caller cannot go on (motion-file errors, a log file that cannot be opened).
class Exception : public std::exception {
 public:
  explicit Exception(const std::string& message) : message_(message) {}
  ~Exception() override = default;
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
