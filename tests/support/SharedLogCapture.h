#pragma once

#include "runtime/logging/Logger.h"

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

/// Like LogCapture, for tests whose agent threads log while the test reads: the
/// captured text has its own lock, so reading it races with no writer. Points the
/// global Log at itself and enables the given levels for its life, then puts back
/// standard output; the test must have joined every thread that logs before it goes.
class SharedLogCapture {
 public:
  explicit SharedLogCapture(std::initializer_list<int> levels) : stream_(&buffer_) {
    for (int level : levels) Log.addLogLevel(level);
    Log.setOutputStream(stream_);
  }
  ~SharedLogCapture() { Log.setOutputStream(std::cout); }
  SharedLogCapture(const SharedLogCapture&) = delete;
  SharedLogCapture& operator=(const SharedLogCapture&) = delete;

  std::string Text() const {
    std::lock_guard<std::mutex> lock(buffer_.mutex);
    return buffer_.text;
  }
  /// Occurrences of `text` in what was captured.
  int Count(const std::string& text) const {
    const std::string all = Text();
    int count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
    return count;
  }
  /// Waits until `text` has been captured; false when it is not within the timeout.
  bool WaitFor(const std::string& text, double timeoutS = 60) const {
    std::unique_lock<std::mutex> lock(buffer_.mutex);
    return buffer_.grown.wait_for(lock, std::chrono::duration<double>(timeoutS),
                                  [&] { return buffer_.text.find(text) != std::string::npos; });
  }

 private:
  struct Buffer : std::streambuf {
    int_type overflow(int_type c) override {
      if (c != traits_type::eof()) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          text.push_back(static_cast<char>(c));
        }
        grown.notify_all();
      }
      return c;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
      {
        std::lock_guard<std::mutex> lock(mutex);
        text.append(data, static_cast<std::size_t>(count));
      }
      grown.notify_all();
      return count;
    }
    mutable std::mutex mutex;  // guards text
    mutable std::condition_variable grown;
    std::string text;
  };

  mutable Buffer buffer_;
  std::ostream stream_;
};
