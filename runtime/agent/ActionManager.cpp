#include "runtime/agent/ActionManager.h"

#include "runtime/logging/Logger.h"

#include <algorithm>

ActionManager::~ActionManager() {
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
  MessageComposer(7) << "ActionManager::SetNextAction: " << request.systemId;
  {
    boost::mutex::scoped_lock lock(mutex_);
    if (ValidIdLocked(request.systemId)) {
      systems_[request.systemId]->SwitchToNewAction(request);
      if (runningSystem_ == -1) {
        runningSystem_ = request.systemId;
        nextSystem_ = -1;
      } else if (runningSystem_ != request.systemId) {
        systems_[runningSystem_]->Stop();
        nextSystem_ = request.systemId;
      }
      return;
    }
  }
  MessageComposer(2) << "Action request for no action system " << request.systemId << " refused";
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
  if (!system.IsActing()) {
    runningSystem_ = nextSystem_;
    nextSystem_ = -1;
  }
  return text_;
}

ActionTypeBase ActionManager::GetRunningAction() const {
  int running = -1;
  ActionTypeBase action = ActionTypeBase::None();
  {
    boost::mutex::scoped_lock lock(mutex_);
    running = runningSystem_;
    if (RunningAndActingLocked()) action = systems_[runningSystem_]->GetRunningAction();
  }
  MessageComposer(7) << "ActionManager::GetRunningAction: " << running;
  return action;
}

void ActionManager::Stop() {
  boost::mutex::scoped_lock lock(mutex_);
  if (!RunningAndActingLocked()) return;
  systems_[runningSystem_]->Stop();
  nextSystem_ = -1;
}

bool ActionManager::IsActing() const {
  boost::mutex::scoped_lock lock(mutex_);
  return RunningAndActingLocked();
}
