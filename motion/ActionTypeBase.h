#pragma once

#include <atomic>
#include <cstdint>

/// An action request: one action slot of one registered motion system. Passed and
/// stored by value; the deciding thread builds it, the agent's action lock carries it
/// to the action thread, and the action manager hands it to the system it names.
/// {-1, -1, 1} is the request for no action.
class ActionTypeBase {
 public:
  ActionTypeBase(int type, int systemId, int forward = 1)
      : type(type), systemId(systemId), forward(forward) {}
  virtual ~ActionTypeBase() = default;
  ActionTypeBase(const ActionTypeBase&) = default;
  ActionTypeBase& operator=(const ActionTypeBase&) = default;

  /// The request that asks for nothing.
  static ActionTypeBase None() { return ActionTypeBase(-1, -1, 1); }

  int type;      // slot in the addressed system's type table; -1 means none
  int systemId;  // index given by the action manager at registration; -1 means none
  int forward;   // non-zero plays a trajectory first row to last, 0 last to first
};

inline bool operator==(const ActionTypeBase& a, const ActionTypeBase& b) {
  return a.type == b.type && a.systemId == b.systemId && a.forward == b.forward;
}
inline bool operator!=(const ActionTypeBase& a, const ActionTypeBase& b) { return !(a == b); }

/// A request on its way to the action thread: the action, the trajectory gain that was
/// in force when it was made (TrajectoryAction::gain, captured with it so that a later
/// request cannot change the gain this one plays at), and the number the agent gave it.
/// Numbers count 1, 2, 3 ... per agent; 0 marks a request made outside the agent.
struct ActionRequest {
  ActionTypeBase action = ActionTypeBase::None();
  double gain = -1.0;
  std::uint64_t number = 0;
};

// The three classes below only carry the system ids that requesters build requests
// with. Each id is written once, by its own system's SetSystemId during registration
// on the main thread, before any agent thread starts; later reads need no lock.

/// Requests for the state-based motion system.
class SBAction : public ActionTypeBase {
 public:
  using ActionTypeBase::ActionTypeBase;
  inline static int ST_SYSTEM_ID = -1;
};

/// Requests for the trajectory player.
class TrajectoryAction : public ActionTypeBase {
 public:
  using ActionTypeBase::ActionTypeBase;
  inline static int TRAJ_SYSTEM_ID = -1;
  /// Playback gain in percent for the next trajectory request. Written by the deciding
  /// thread (or a trainer) just before it sends a request, read by the action thread
  /// when the request is switched in; atomic because no lock covers it.
  inline static std::atomic<double> gain{-1.0};
};

/// Requests for the pattern-generator trainer, which registers itself as a motion system.
class CPGAction : public ActionTypeBase {
 public:
  using ActionTypeBase::ActionTypeBase;
  inline static int CPG_SYSTEM_ID = -1;
};
