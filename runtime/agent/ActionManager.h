#pragma once

#include "motion/ActionSystem.h"
#include "motion/ActionTypeBase.h"

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

/// Owns the registered motion systems, numbers them 0, 1, 2 ... in registration order,
/// and routes each action request to the system it names. At most one system runs;
/// a request for another system lets the running one finish and switches over in the
/// cycle after it reports that it no longer acts.
///
/// Owned by the agent. Registration and binding happen on the main thread during the
/// player's construction. SetNextAction and Act run on the action thread; Stop and
/// GetRunningAction are called from the deciding thread while the action thread may be
/// acting. One mutex covers each operation that reaches the systems, so these never
/// interleave; the agent never calls in while it holds one of its own locks.
/// GetRunningAction takes no lock: the action thread holds the mutex through every Act,
/// and a skill polling what runs must not wait for that. The running system's id is
/// published after every operation that can change it, and that system is asked what
/// it plays through its atomic fields.
class ActionManager {
 public:
  ActionManager() = default;
  /// Deletes the systems in id order.
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  /// Gives the system the next id and takes ownership of it.
  void RegisterActionSystem(ActionSystem* system);
  /// Binds `name` to slot `type.type` of the system `type.systemId` names; true when
  /// bound, else the reason is logged.
  bool SetActionType(const char* name, const ActionTypeBase& type);
  /// {slot, id of the first system that has the name bound, 1}, or the none request.
  ActionTypeBase ActionType(const char* name) const;

  /// Hands the request to the system it names and starts, keeps or queues that system.
  void SetNextAction(const ActionRequest& request);
  /// The same for a bare action, at the gain TrajectoryAction::gain holds now.
  void SetNextAction(const ActionTypeBase& request);
  /// Runs the current system for one control cycle and returns the commands it wrote;
  /// empty when no system runs. A system's exception passes through.
  std::string Act();

  /// The running system's action while it acts, else the none request; never waits for
  /// the action thread.
  ActionTypeBase GetRunningAction() const;
  /// Asks the running system to stop and drops the queued one.
  void Stop();
  bool IsActing() const;

 private:
  // Callers hold mutex_.
  bool ValidIdLocked(int id) const { return id >= 0 && id < static_cast<int>(systems_.size()); }
  bool RunningAndActingLocked() const { return runningSystem_ != -1 && systems_[runningSystem_]->IsActing(); }
  /// Stores runningSystem_ into publishedSystem_.
  void PublishLocked();

  mutable boost::mutex mutex_;  // guards every field below and every call into the systems
  std::vector<std::unique_ptr<ActionSystem>> systems_;  // index = system id
  int runningSystem_ = -1;  // acts each cycle; -1 when idle
  int nextSystem_ = -1;     // takes over when the running one stops acting; -1 when none
  std::string text_;        // the commands of the last Act
  // runningSystem_, written under mutex_ by whichever thread changed it, read by any
  // thread without the lock.
  std::atomic<int> publishedSystem_{-1};
};
