/*
 * Carries each request from SetNextAction, which picks the system to run or to wait, to Act, which
 * runs one cycle, collects the commands and moves the waiting system up when the running one is
 * done. Both ids change only under the mutex, and PublishLocked then copies the running one to the
 * atomic that GetRunningAction reads. Refusals are logged after the lock is released.
 */
#include "runtime/agent/ActionManager.h"

#include "runtime/logging/Logger.h"

#include <algorithm>



ActionManager::~ActionManager() {
  // A vector does not promise in which order it destroys its elements, so they are reset one by
  // one.
  for (std::unique_ptr<ActionSystem>& system : systems_) system.reset();
}

void ActionManager::RegisterActionSystem(ActionSystem* system) {
  if (system == nullptr) {
    Log.log(2, std::string("No action system given to register"));
    return;
  }
  {
    boost::mutex::scoped_lock lock(mutex_);
    // Owning the same system twice would delete it twice.
    const bool known = std::any_of(systems_.begin(), systems_.end(),
                                   [system](const std::unique_ptr<ActionSystem>& s) { return s.get() == system; });
    if (!known) {
      // The size before the append is the index the system is about to get, so the id must be set
      // first.
      system->SetSystemId(static_cast<int>(systems_.size()));
      systems_.emplace_back(system);
      return;
    }
  }
  Log.log(2, std::string("Action system is already registered"));
}

bool ActionManager::SetActionType(const char* name, const ActionTypeBase& type) {
  {
    boost::mutex::scoped_lock lock(mutex_);
    if (ValidIdLocked(type.systemId)) return systems_[type.systemId]->SetActionType(name, type.type);
  }
  MessageComposer(2) << "Cannot bind action " << name << ": no action system " << type.systemId;
  return false;
}

ActionTypeBase ActionManager::ActionType(const char* name) const {
  {
    boost::mutex::scoped_lock lock(mutex_);
    for (std::size_t id = 0; id < systems_.size(); ++id) {
      const int slot = systems_[id]->ActionType(name);
      if (slot != -1) return ActionTypeBase(slot, static_cast<int>(id), 1);
    }
  }
  MessageComposer(2) << "Action not found: " << name;
  return ActionTypeBase::None();
}

void ActionManager::SetNextAction(const ActionTypeBase& request) {
  // Requests numbered by BaseAgent::SetAction start at 1, so 0 matches none of them.
  SetNextAction(ActionRequest{request, TrajectoryAction::gain, 0});
}

void ActionManager::SetNextAction(const ActionRequest& request) {
  const int id = request.action.systemId;
  MessageComposer(7) << "ActionManager::SetNextAction: " << id;
  {
    boost::mutex::scoped_lock lock(mutex_);
    if (ValidIdLocked(id)) {
      // The system gets the request at once, even if it has to wait its turn. If 0 runs and the
      // request names 1, 0 is told to stop and 1 is queued; Act keeps running 0 until it no longer
      // acts.
      systems_[id]->SwitchToNewRequest(request);
      if (runningSystem_ == -1) {
        runningSystem_ = id;
        nextSystem_ = -1;
      } else if (runningSystem_ != id) {
        systems_[runningSystem_]->Stop();
        nextSystem_ = id;
      }
      PublishLocked();
      return;
    }
  }
  MessageComposer(2) << "Action request for no action system " << id << " refused";
}

std::string ActionManager::Act() {
  boost::mutex::scoped_lock lock(mutex_);
  if (runningSystem_ == -1) {
    text_.clear();
    return text_;
  }
  ActionSystem& system = *systems_[runningSystem_];
  try {
    system.Act();
  } catch (...) {
    // Half a cycle of commands must not go out with a later cycle.
    system.commands.str("");
    system.commands.clear();
    throw;
  }
  text_ = system.commands.str();
  system.commands.str("");
  system.commands.clear();
  // Tested after the cycle, so a finishing system's last commands are still returned and the
  // queued one first acts in the next call. With none queued, the id becomes -1 and the next call
  // returns empty text.
  if (!system.IsActing()) {
    runningSystem_ = nextSystem_;
    nextSystem_ = -1;
  }
  PublishLocked();
  return text_;
}

ActionTypeBase ActionManager::GetRunningAction() const {
  // Read once into a local, because the action thread may publish another id, even -1, between the
  // test and the indexing.
  const int running = publishedSystem_;
  MessageComposer(7) << "ActionManager::GetRunningAction: " << running;
  if (running == -1) return ActionTypeBase::None();
  // The systems answer these two from single atomic fields (see ActionSystem), so they
  // are asked without the lock that Act holds.
  const ActionSystem& system = *systems_[static_cast<std::size_t>(running)];
  const ActionTypeBase action = system.GetRunningAction();
  if (action.type == -1 || !system.IsActing()) return ActionTypeBase::None();
  return action;
}

void ActionManager::Stop() {
  boost::mutex::scoped_lock lock(mutex_);
  if (!RunningAndActingLocked()) return;
  // The running id stays as it is: Act must go on calling this system until it reports that it has
  // stopped.
  systems_[runningSystem_]->Stop();
  nextSystem_ = -1;
  PublishLocked();
}

void ActionManager::PublishLocked() { publishedSystem_ = runningSystem_; }

bool ActionManager::IsActing() const {
  boost::mutex::scoped_lock lock(mutex_);
  return RunningAndActingLocked();
}
