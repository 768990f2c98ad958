#pragma once

#include "motion/ActionSystem.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

/// The calls that reached a set of fake action systems, in order, as
/// "<system name>.<call>" lines. Shared by the systems of one test; safe to read from the
/// test thread while the action thread appends, and can be waited on.
class CallJournal {
 public:
  void Add(const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    }
    changed_.notify_all();
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }
  /// Waits until `line` has been recorded at least `times` times; false on time-out.
  bool WaitFor(const std::string& line, int times = 1, double timeoutSeconds = 20) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [&] { return Count(line) >= times; });
  }

 private:
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines_) n += l == line ? 1 : 0;
    return n;
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

/// A scripted motion system for tests of the action manager and the agent.
///
/// - SwitchToNewAction makes it act, playing the request's slot.
/// - Stop keeps it acting for `stopCycles` more Act calls (0: it stops at once).
/// - Act writes "(<name>)" into its command stream, then throws when told to.
/// Every call is recorded in the journal as "<name>.Switch <type> <forward>",
/// "<name>.Stop" or "<name>.Act". The script may be changed from the test thread while
/// the action thread calls in; a mutex guards it.
class FakeActionSystem : public ActionSystem {
 public:
  FakeActionSystem(std::string name, std::shared_ptr<CallJournal> journal, int stopCycles = 0)
      : name_(std::move(name)), journal_(std::move(journal)), stopCycles_(stopCycles) {}
  ~FakeActionSystem() override { journal_->Add(name_ + ".Deleted"); }

  ActionTypeBase GetRunningAction() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ActionTypeBase(acting_ ? slot_ : -1, id_, 1);
  }
  void SetSystemId(int id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    id_ = id;
  }
  void SwitchToNewAction(ActionTypeBase request) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      acting_ = true;
      stopping_ = false;
      slot_ = request.type;
    }
    journal_->Add(name_ + ".Switch " + std::to_string(request.type) + " " + std::to_string(request.forward));
  }
  bool IsActing() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return acting_;
  }
  void Stop() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (acting_) {
        stopping_ = true;
        cyclesLeft_ = stopCycles_;
        if (cyclesLeft_ == 0) acting_ = false;
      }
    }
    journal_->Add(name_ + ".Stop");
  }
  void Act() override {
    bool fail = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fail = throwOnAct_;
      commands << "(" << name_ << ")";
      if (!fail) {
        if (stopping_ && --cyclesLeft_ <= 0) {
          acting_ = false;
          stopping_ = false;
        }
      }
    }
    journal_->Add(name_ + ".Act");
    if (fail) throw std::runtime_error(name_ + " failed to act");
  }

  int Id() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return id_;
  }
  /// Ends the running action without a Stop, as a finished motion does.
  void Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    acting_ = false;
    stopping_ = false;
  }
  void ThrowOnAct(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    throwOnAct_ = fail;
  }

 private:
  const std::string name_;
  const std::shared_ptr<CallJournal> journal_;
  const int stopCycles_;
  mutable std::mutex mutex_;  // guards every field below
  int id_ = -1;
  int slot_ = -1;
  bool acting_ = false;
  bool stopping_ = false;
  int cyclesLeft_ = 0;
  bool throwOnAct_ = false;
};
