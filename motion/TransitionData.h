#pragma once

#include "runtime/body/AgentBody.h"
#include "runtime/body/NaoBot.h"
#include "runtime/link/ParseTree.h"
#include "runtime/geometry/VectorTypes.h"

#include <map>
#include <string>
#include <vector>

/// One transition between two postures: steps played in order, each a list of joint
/// entries (a rate and a target angle per axis) or pauses, and a table of parameters
/// that entries may name with '$' and that are resolved again in every control cycle.
///
/// Built by the TransitionManager on the main thread while motion files load. During
/// play only the executor, on the action thread, touches it: it moves currentStep and
/// resolves the parameters.
class TransitionData {
 public:
  /// One entry of a step: a joint to move, or a pause (joint TIME_DELAY, its length in
  /// seconds of simulation time in rate[0]).
  struct JointTransitionData {
    int joint = NaoBot::TIME_DELAY;
    float rate[2] = {UnknownAngle, UnknownAngle};    // radians per second; the executor
                                                     // commands four times this
    float target[2] = {UnknownAngle, UnknownAngle};  // degrees; |target| >= 999 turns
                                                     // the joint without end
    std::string rateParam[2];    // when not empty, the parameter that gives rate[i]
    std::string targetParam[2];  // when not empty, the parameter that gives target[i]

    /// Reads the values of a joint item or of a TIME_DELAY item. Returns false for a
    /// pause without a usable length, which the caller drops.
    bool ReadJointData(const ParseTree* entry);
    /// Takes the named parameters' current values from the owning transition.
    void UpdateValues(const TransitionData* owner);
  };

  struct StepData {
    bool setAll = false;  // joints not listed get an entry of rate 0
    std::string name;     // for traces
    std::string call;     // stored and used by nothing
    std::vector<JointTransitionData> entries;
  };

  /// Reads the SetParam and Step items of a Transition block into this transition,
  /// after any steps an earlier block for the same pair gave. Throws
  /// std::out_of_range for a SetParam item without a value.
  void ReadTransitionData(const ParseTree* block);
  /// Gives the entries of the last step the destination posture's angles as targets;
  /// the posture wins over a target of the entry. Pauses are skipped.
  void ApplyFinalState(const AgentBody& destination);
  /// Sets rate 0 (with a level-2 line naming `label`) for every joint entry that has a
  /// target but no rate, so that an unknown rate is never commanded.
  void FillMissingRates(const std::string& label);
  /// The parameter's value; 0 with a level-1 line when there is none.
  float GetParameter(const std::string& name) const;
  /// Adds nothing; throws Exception for a negative rate. Nothing calls it.
  void AddJointAction(const JointTransitionData& entry);

  std::vector<StepData> steps;
  int currentStep = 0;  // the step being played
  std::map<std::string, float> params;  // keyed by the name as written, '$' included
};
