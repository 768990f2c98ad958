#pragma once

#include "runtime/console/ConsoleTerminal.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

/// A console terminal for tests: keys come from a script the test fills, possibly
/// while the console runs; with the script used up, ReadKey waits its 100 ms for a key
/// like the curses terminal, so a console left running sees none. Everything printed
/// is kept. Safe to use from the test thread and the console thread at once.
class ScriptedTerminal : public ConsoleTerminal {
 public:
  /// Each byte of the text as one key.
  void Type(const std::string& text) {
    for (char c : text) Press(static_cast<unsigned char>(c));
  }
  void Press(int key) {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.push_back(key);
    changed_.notify_all();
  }

  int ReadKey() override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !keys_.empty(); });
    if (keys_.empty()) return NO_KEY;
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void Print(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_ += text;
    changed_.notify_all();
  }

  std::string Screen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return screen_;
  }
  /// Waits until the screen shows the text; false after the time-out.
  bool WaitForScreen(const std::string& text, std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return screen_.find(text) != std::string::npos; });
  }

 private:
  mutable std::mutex mutex_;  // guards keys_ and screen_
  std::condition_variable changed_;
  std::deque<int> keys_;
  std::string screen_;
};
