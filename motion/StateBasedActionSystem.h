#pragma once

#include "motion/Action.h"
#include "motion/ActionSystem.h"
#include "motion/AgentBodyStates.h"
#include "motion/TransitionData.h"
#include "motion/TransitionManager.h"
#include "runtime/body/Body.h"
#include "runtime/body/NaoBot.h"
#include "runtime/world/WorldModel.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

/// The motion system that plays actions built from named postures. An action walks
/// its postures (Action); for each pair of consecutive postures it plays the transition
/// between them (TransitionManager) step by step, and each control cycle it turns the
/// step's joint entries into joint velocities: four times the entry's rate towards its
/// target, until every joint has arrived and every pause has run out. A request that
/// arrives while an action runs asks that action to finish and follows it.
///
/// The player creates it, registers it with the action manager (which owns it, as
/// system 0) and loads its motion files on the main thread before the agent's threads
/// start. Then the action thread calls SwitchToNewAction and Act; Stop, IsActing and
/// GetRunningAction may also come from the deciding thread. The action manager's lock
/// already keeps these calls apart; they touch only atomics all the same, so a caller
/// that reaches the system directly cannot race the action thread.
class StateBasedActionSystem : public ActionSystem {
 public:
  /// Reads the world model's currentTime (seconds) and its body's measured joint angles
  /// (degrees), rates (radians per second) and gyroscope, which the perception thread
  /// writes. The world model must outlive the system.
  explicit StateBasedActionSystem(const WorldModel& world);
  ~StateBasedActionSystem() override = default;

  /// Reads one motion file: State, Transition and Action blocks in any mix. Throws
  /// Exception for an action name loaded twice or a posture name not loaded, and
  /// std::out_of_range for a SetParam item without a value; these end the player's
  /// construction. Main thread only, before the action thread starts.
  void LoadFile(const char* path);

  ActionTypeBase GetRunningAction() const override;
  void SetSystemId(int id) override;
  /// Starts the requested slot at once when idle; otherwise the running action is asked
  /// to finish and the request waits its turn (a newer request replaces it). A request
  /// for the running slot cancels its stop.
  void SwitchToNewAction(ActionTypeBase request) override;
  bool IsActing() const override { return runningType != -1; }
  void Stop() override;
  void Act() override;

  /// The speed command (radians per second) for one axis of a joint entry of the
  /// current step; clears stepDone while the joint has not arrived.
  float GetNewJointRate(const TransitionData::JointTransitionData& entry, Body::JointAxis axis);
  /// A variant of GetNewJointRate that limits speed and acceleration and brakes before
  /// the target. Nothing calls it.
  float GetNewJointRate2(const TransitionData::JointTransitionData& entry, Body::JointAxis axis);
  /// Holds the step while the body rolls about its x axis. Nothing calls it.
  void CheckStability();

  std::vector<Action> actions;  // an action's id is its index here
  AgentBodyStates bodyStates;
  TransitionManager transitionManager{bodyStates};

 private:
  void StartActing(int type);
  void GotoNextStep();
  /// Walks the current action on from (fromState, toState) until a pair of postures
  /// has a transition. An action whose walk ends, or that passes all its entries once
  /// without finding one, ends as at the end of its walk: the pending action follows
  /// or the system goes idle. Returns whether a transition is current.
  bool FindTransition(bool starting);
  /// Ends the current action and switches the pending one in; false when idle.
  bool EndAction();
  /// Why a request for `slot` cannot be played, or empty when it can.
  std::string RefusalReason(int slot) const;
  std::string ActionName(int id) const;
  std::string CurrentStepName() const;

  // What both rate rules read for one axis of a step entry.
  struct RateInputs {
    float rate = 0;          // the entry's rate, radians per second
    float target = 0;        // degrees
    float measuredRate = 0;  // radians per second; 0 while not yet measured
    bool endless = false;    // the target asks for turning without end
    float left = 0;          // radians still to go after the coming cycle (not when endless)
  };
  /// Nothing when the axis gets speed 0: no joint of the body, no usable rate or
  /// target, or no measured angle.
  std::optional<RateInputs> ReadRateInputs(const TransitionData::JointTransitionData& entry,
                                           Body::JointAxis axis) const;

  const WorldModel& worldModel;

  // Written by the action thread, read by the deciding thread through IsActing and
  // GetRunningAction.
  std::atomic<int> runningType{-1};  // slot of the running action; -1 idle
  int pendingType = -1;              // slot to start when the running action ends
  float stepStartTime = 0;           // currentTime when the current step began
  int fromState = -1;
  int toState = -1;
  // Read by the deciding thread's Stop; points into `actions`, which no longer changes
  // once play begins.
  std::atomic<Action*> currentAction{nullptr};
  TransitionData* currentTransition = nullptr;
  bool newStep = true;    // this cycle is the first of its step
  bool stepDone = false;  // cleared by whatever holds the step this cycle
  bool braking = false;   // GetNewJointRate2 has begun to slow down in this step
  // Per joint and axis the sign of the movement still needed, recorded in the first
  // cycle of each step; 0 until first recorded.
  int directions[NaoBot::JOINT_COUNT][2] = {};
  // This cycle's speeds, written once the cycle knows whether the system goes idle; kept
  // to reuse its storage.
  struct JointSpeeds {
    NaoBot::Joint joint;
    float v1;
    float v2;
  };
  std::vector<JointSpeeds> cycleSpeeds;
  // Joints commanded since the system was last idle, in the order of their first
  // command: they get speed 0 once when it goes idle, since the simulator keeps a
  // joint's last speed.
  std::vector<NaoBot::Joint> drivenJoints;
  bool driven[NaoBot::JOINT_COUNT] = {};
};
