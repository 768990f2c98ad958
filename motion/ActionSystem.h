#pragma once

#include "motion/ActionTypeBase.h"
#include "runtime/logging/Exception.h"
#include "runtime/body/JointCommand.h"
#include "runtime/logging/Logger.h"
#include "runtime/body/NaoBot.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

/// A motion system: something that plays actions by writing joint commands once per
/// control cycle. The state-based system, the trajectory player and the
/// pattern-generator trainer derive from it.
///
/// The player creates a system, registers it with the action manager (which then owns
/// it) and fills and binds it on the main thread before the agent's threads start.
/// After that the action thread calls SwitchToNewAction and Act; Stop is reached from
/// the action thread and, through the action manager's lock, from the deciding thread.
/// IsActing and GetRunningAction are also asked from the deciding thread without that
/// lock while the system acts, so a system answers them from single atomic fields.
///
/// Header-only: the agent base and the action manager in the runtime layer drive the
/// systems through it and cannot link the motion layer.
class ActionSystem {
 public:
  ActionSystem() = default;
  virtual ~ActionSystem() = default;
  ActionSystem(const ActionSystem&) = delete;
  ActionSystem& operator=(const ActionSystem&) = delete;

  /// {slot of the running action or -1, this system's id, 1}.
  virtual ActionTypeBase GetRunningAction() const = 0;
  /// Called once, at registration, with the number of systems registered before this
  /// one; the system keeps it in its own class static.
  virtual void SetSystemId(int id) = 0;
  /// Receives every request that names this system; how a request is started,
  /// switched or queued while another action runs is the system's own policy.
  virtual void SwitchToNewAction(ActionTypeBase request) = 0;
  /// The same for a request as the agent hands it on, with its captured gain and its
  /// number. A system that plays at a gain or reports on its requests by number
  /// overrides this; the others take the action alone.
  virtual void SwitchToNewRequest(const ActionRequest& request) { SwitchToNewAction(request.action); }
  /// True while an action runs.
  virtual bool IsActing() const = 0;
  /// Asks the running action to end; it may take further cycles to do so.
  virtual void Stop() = 0;
  /// One control cycle: writes this cycle's joint commands with SetJointVelocity.
  virtual void Act() = 0;

  /// Registers a loaded action under its name. A name loaded twice is a broken motion
  /// set, so it throws and the map stays as it was.
  void AddActionName(const std::string& name, int id) {
    if (!actionIds.emplace(name, id).second) {
      throw Exception("Trying to insert action \"" + name + "\" twice in action name to id map.");
    }
  }

  /// Binds a request slot to a loaded action; true when bound. The table first grows
  /// (with 0, the first loaded action) to one entry per loaded name and never shrinks.
  /// Virtual so that a system whose names may change while the agent runs can take the
  /// lock that guards them.
  virtual bool SetActionType(const char* name, int slot) { return ReportBinding(Bind(name, slot), name); }

  /// The lowest slot bound to the named action, or -1.
  virtual int ActionType(const char* name) const {
    if (name == nullptr) return -1;
    const auto found = actionIds.find(name);
    if (found == actionIds.end()) return -1;
    for (std::size_t slot = 0; slot < typeTable.size(); ++slot) {
      if (typeTable[slot] == found->second) return static_cast<int>(slot);
    }
    return -1;
  }

  /// Appends one joint command to `commands` in the stream's default number format.
  void SetJointVelocity(NaoBot::Joint joint, float v1, float v2) {
    AppendJointVelocity(commands, joint, v1, v2);
  }

  // Written by the system during Act on the action thread; the action manager takes
  // its text and empties it right after each Act.
  std::stringstream commands;
  // Filled by the loaders and bound on the main thread before the agent starts. A
  // system that adds names later guards both with a lock of its own.
  std::map<std::string, int> actionIds;
  std::vector<int> typeTable;

 protected:
  enum class Binding { BOUND, INVALID_SLOT, NOT_FOUND };

  /// The binding itself, without logging, for callers that hold a lock.
  Binding Bind(const char* name, int slot) {
    if (typeTable.size() < actionIds.size()) typeTable.resize(actionIds.size(), 0);
    if (slot < 0 || static_cast<std::size_t>(slot) >= typeTable.size()) return Binding::INVALID_SLOT;
    const auto found = actionIds.find(name != nullptr ? name : "");
    if (found == actionIds.end()) return Binding::NOT_FOUND;
    typeTable[static_cast<std::size_t>(slot)] = found->second;
    return Binding::BOUND;
  }

  /// Logs a failed binding; true when bound.
  static bool ReportBinding(Binding binding, const char* name) {
    if (binding == Binding::INVALID_SLOT) Log.log(2, std::string("Invalid act type requested!"));
    if (binding == Binding::NOT_FOUND) Log.log(2, "Action not found: " + std::string(name != nullptr ? name : ""));
    return binding == Binding::BOUND;
  }
};
