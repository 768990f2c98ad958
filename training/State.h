#pragma once

#include "training/Joint.h"

#include <string>

/// The reinforcement-learning state: four joint dimensions, dimension i being the
/// state-space file's record with id i. Owned by its trainer; one thread.
class State {
 public:
  static constexpr int DIMENSION_COUNT = 4;

  /// Reads the four records from the state-space file; throws as Joint::Init does.
  explicit State(const std::string& fileName = Joint::STATE_SPACE_FILE);

  void Initialize();
  void ExploreNextState();
  void ExploitNextState();
  /// out[0..3] := the four values; then out[5] := out[4], out[6] := out[7] := -out[4],
  /// out[4] being what the caller put there. out holds eight floats.
  void GetJointAngles(float* out) const;
  bool IsArrivedToGoal() const { return false; }
  /// Each value in the default number format followed by one blank.
  std::string GetString() const;

  Joint dimensions[DIMENSION_COUNT];
};
