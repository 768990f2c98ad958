#pragma once

#include <iostream>
#include <sstream>
#include <string>

/// Collects what is written to std::cerr for the life of one object, then puts the
/// stream's buffer back. Only text written through std::cerr is caught.
class StderrCapture {
 public:
  StderrCapture() : saved_(std::cerr.rdbuf(stream_.rdbuf())) {}
  ~StderrCapture() { std::cerr.rdbuf(saved_); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string Text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::streambuf* saved_;
};
