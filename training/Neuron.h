#pragma once

#include "training/Input.h"
#include "training/PatternGenerator.h"
#include "training/StateVariables.h"

/// A Matsuoka neuron with self-adaptation, stepped with the Runge-Kutta-Gill method:
///   dx/dt = (-x - sum of inputs - B v + S + feedback) / TR
///   dv/dt = (max(0, x - threshold)^Q - v) / TA
/// A step is split in two so that a whole network advances synchronously: `PreUpdate`
/// computes the four stage increments from the current states of all sources, and
/// `UpdateState` applies them once every neuron has done its `PreUpdate`.
/// Stages 2 to 4 are built with the `StateVariables` arithmetic and so read the output
/// with threshold 0; the first stage uses the neuron's own threshold.
/// Owned by value by an oscillator (or a test); single thread.
class Neuron final : public PatternGenerator {
 public:
  /// Indices into `params`.
  enum NEURON_PARAM : int {
    TR = 0,  // membrane time constant, seconds
    TA = 1,  // adaptation time constant, seconds
    B = 2,   // adaptation gain
    Q = 3,   // exponent of the output in the adaptation
    S = 4,   // tonic input
  };
  static constexpr int PARAM_COUNT = 5;

  Neuron() = default;

  void AddInput(PatternGenerator& source, float weight, Input::Transformation t) override;
  /// max(0, x - threshold); NaN stays NaN.
  float Output() const override;
  void UpdateState() override;
  int ID() const override { return id; }
  void SetID(int newId) override { id = newId; }

  /// Computes k1 to k4 for one step of dt seconds with the given feedback.
  virtual void PreUpdate(float dt, float feedback);

  /// params := p[0..4]; state := {x0, v0, th}.
  void SetAllParams(const float* p, float x0, float v0, float th);
  void SetParameter(NEURON_PARAM index, float value) { params[index] = value; }
  /// Sets x and v of the state; the threshold stays.
  void SetInitValues(float x0, float v0) {
    state.x = x0;
    state.v = v0;
  }
  /// One evaluation of the stage function for the stage state, assigned to out.
  void Progress(float dt, StateVariables& out, const StateVariables& stage, float feedback) const;

  float params[PARAM_COUNT] = {};
  StateVariables state;
  StateVariables k1, k2, k3, k4;
  int id = -1;
};
