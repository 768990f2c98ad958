#pragma once

#include "training/Input.h"
#include "training/Neuron.h"
#include "training/PatternGenerator.h"

/// A half-centre oscillator: two neurons that inhibit one another (the network wires
/// that up). Its output is first's output minus second's, so it swings both ways.
/// Inputs go to the neurons; the oscillator's own `inputs` list stays empty.
/// Owned by value by the network; single thread.
class Oscillator final : public PatternGenerator {
 public:
  Oscillator() = default;

  /// first receives source as RECTIFIED_POSITIVE, second as RECTIFIED_NEGATIVE, both
  /// with weight; the transformation argument is not used.
  void AddInput(PatternGenerator& source, float weight, Input::Transformation t) override;
  float Output() const override { return first.Output() - second.Output(); }
  void UpdateState() override;
  int ID() const override { return id; }
  /// The neurons take the ids 2i and 2i + 1.
  void SetID(int i) override;
  /// Records the oscillator, then first, then second, each if it records.
  void UpdateCycleInfo() override;

  /// first steps with feedback[0], second with feedback[1].
  virtual void PreUpdate(float dt, const float* feedback);

  Neuron first;
  Neuron second;
  int id = -1;
};
