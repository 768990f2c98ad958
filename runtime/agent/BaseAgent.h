#pragma once

#include "motion/ActionSystem.h"
#include "motion/ActionTypeBase.h"
#include "runtime/agent/ActionManager.h"
#include "runtime/link/ConnectionManager.h"
#include "runtime/console/JointSelection.h"
#include "runtime/body/NaoBot.h"
#include "runtime/geometry/VectorTypes.h"
#include "runtime/world/WorldModel.h"

#include "xabsl/Engine.h"

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

/// The agent the players derive from: the server link, the world model built on it,
/// the action manager with its motion systems, the agent's threads and the buffer of
/// commands sent to the server once per action cycle.
///
/// Threads (all started by Initialize, all joined by Run, Finalize or the destructor):
/// - the perception thread runs WorldModelCore::Sense;
/// - the action thread runs ActionManagementLoop: per perception it hands the pending
///   request to the action manager, lets the running motion system act and sends the
///   command buffer; once a motion system has failed it only sends;
/// - the console thread, when asked for, runs UserCommandManager;
/// - the main thread runs Run's loop and calls Think once per perception.
/// The deciding code (Think and what it calls) may use the action and command
/// operations from the main or console thread. The two agent locks, actionMutex and
/// commandMutex, are never held together, and neither is held while the action
/// manager is called.
class BaseAgent {
 public:
  /// What the player's Think does; the player keeps RUN_PLAY.
  enum RuningMode { RUN_PLAY = 0, RUN_KICK_TEST = 1, RUN_WALK_TEST = 2, RUN_IDLE = 3 };

  BaseAgent();
  /// Stops and joins any thread still running before the members they use go.
  virtual ~BaseAgent();
  BaseAgent(const BaseAgent&) = delete;
  BaseAgent& operator=(const BaseAgent&) = delete;

  /// One decision, on the main thread, after each perception.
  virtual void Think() = 0;

  // ---- Life cycle (main thread) -----------------------------------------------------

  void Connect(const rcss::net::Addr& address);
  void ReConnect();
  /// Starts the perception thread, announces the robot, waits for the first perception,
  /// sends the init message and starts the console (when asked) and action threads.
  /// On an error after the perception thread started, stops and joins every thread
  /// before passing the error on; a link that broke or closed before the first
  /// perception is such an error (Exception with the world model's LinkFailure).
  void Initialize(bool console);
  /// Initialize, then Think once per perception until the agent stops; joins every
  /// thread before it returns, also when Think or Initialize throws (the error is then
  /// passed on). A link broken by what arrived throws Exception once all is joined.
  void Run(bool console);
  /// Joins every thread the agent started; threads already joined are skipped.
  void Finalize();
  /// Clears the world model's running flag, wakes every waiter and ends a receive in
  /// progress, whatever the server does; each loop ends after the cycle it is in. The
  /// link reads nothing more until ReConnect. Any thread.
  void Stop();
  WorldModel& WM() { return worldModel; }
  const WorldModel& WM() const { return worldModel; }

  // ---- Actions ----------------------------------------------------------------------

  /// Takes ownership; main thread, before Initialize.
  void RegisterActionSystem(ActionSystem* system);
  /// True when the name was bound; a failure is logged at level 2.
  bool SetActionType(const char* name, const ActionTypeBase& type);
  ActionTypeBase ActionType(const char* name);
  /// What the running motion system plays; never waits for the action thread.
  ActionTypeBase GetRunningAction();
  /// The request for the next action cycle; a later request in the same cycle wins.
  /// The request takes TrajectoryAction::gain as it is now, and a number (1, 2, 3 ...)
  /// that this returns: the motion systems report by it when they play the request.
  std::uint64_t SetAction(const ActionTypeBase& action);
  /// Stops the running action and drops the pending request.
  void StopAction();
  /// The number of the last request the action thread handed to the action manager.
  std::uint64_t HandedRequest() const { return handedRequest_; }

  // ---- Commands: appended to the buffer, sent by SendCommands -----------------------

  void Say(const std::string& message);
  /// From the first beam on, every number in the buffer is written with 2 decimals.
  void Beam(float x, float y, float rotation);
  void Beam(Vector2D position, float rotation);
  void SetJointVelocity(NaoBot::Joint joint, float v1, float v2);
  void AddCommands(const std::string& text);
  /// Sends the buffer as one message ("(syn)" last in sync mode) and empties it.
  void SendCommands();
  /// Reconnects, announces the robot again and beams it; main thread, threads stopped.
  void ResetAgent(float x, float y, float rotation);

  // ---- Console ----------------------------------------------------------------------

  /// The body parts the console selects joints in, joint numbers counted from 1 in each.
  using Part = JointSelection::Part;
  static constexpr Part NECK = JointSelection::NECK;
  static constexpr Part LEFT_HAND = JointSelection::LEFT_HAND;
  static constexpr Part RIGHT_HAND = JointSelection::RIGHT_HAND;
  static constexpr Part LEFT_LEG = JointSelection::LEFT_LEG;
  static constexpr Part RIGHT_LEG = JointSelection::RIGHT_LEG;
  /// The joint that number `number` of the part names; NaoBot::TIME_DELAY (no joint)
  /// for a value that is no part or a number the part does not have.
  static NaoBot::Joint GetJoint(Part part, int number) {
    return JointSelection::GetJoint(part, number);
  }

  /// The console thread's body (the console's own file): reads keys from the curses
  /// window until the agent stops, by its q key or otherwise.
  void UserCommandManager();

 protected:
  /// The action thread's body.
  void ActionManagementLoop();

  // commandMutex guards commandStream, and every send on the link once the action
  // thread runs.
  std::stringstream commandStream;
  boost::mutex actionMutex;   // guards pendingAction
  boost::mutex commandMutex;  // guards commandStream and the sends
  ActionManager actionManager;
  ConnectionManager connection;
  boost::thread_group threads;  // owns every thread started; joined before destruction
  WorldModel worldModel;        // refers to `connection`
  RuningMode runingMode = RUN_PLAY;
  bool syncMode = false;  // set from "options.cfg" by the player before Initialize
  ActionTypeBase pendingAction = ActionTypeBase::None();  // guarded by actionMutex
  double pendingGain_ = -1.0;            // guarded by actionMutex: pendingAction's gain
  std::uint64_t pendingNumber_ = 0;      // guarded by actionMutex: pendingAction's number
  std::uint64_t requestCount_ = 0;       // guarded by actionMutex: numbers given so far
  // Written by the action thread, read by any thread.
  std::atomic<std::uint64_t> handedRequest_{0};
  xabsl::Engine behaviorEngine;  // built with the clock; never loaded or run

 private:
  // The perception count of the first perception, the one the init message answers;
  // written by Initialize before it starts the action thread, which reads it once.
  std::uint64_t actionStartMark_ = 0;

  /// The acting half of an action cycle: hands the pending request to the action
  /// manager, runs it and appends its commands to the buffer. False, with the error
  /// logged, when the motion system failed; the agent acts no more after that.
  bool ActOneCycle();
  /// Sends one message directly, under commandMutex.
  void SendNow(const std::string& message);
  std::string InitMessage() const;
  /// Stop, shut the link both ways and join every thread.
  void StopAndJoin();
};
