#include "training/Neuron.h"

#include <cmath>

namespace {

// Runge-Kutta-Gill factors in single precision: (sqrt 2 - 1) / 2 is split into 0.5 and
// sqrt 2 - 1, 1/sqrt 2 into 0.5 and sqrt 2; the trainers depend on these exact values.
constexpr float SQRT2_MINUS_1 = 0.41421357f;
constexpr float ONE_MINUS_INV_SQRT2 = 0.29289323f;
constexpr float SQRT2 = 1.4142135f;
constexpr float ONE_PLUS_INV_SQRT2 = 1.7071068f;
constexpr float TWO_MINUS_SQRT2 = 0.58578646f;
constexpr float TWO_PLUS_SQRT2 = 3.4142137f;

float Rectified(float value) { return 0 > value ? 0.0f : value; }

}  // namespace

void Neuron::AddInput(PatternGenerator& source, float weight, Input::Transformation t) {
  inputs.emplace_back(source, weight, t);
}

float Neuron::Output() const { return Rectified(state.x - state.threshold); }

void Neuron::Progress(float dt, StateVariables& out, const StateVariables& stage,
                      float feedback) const {
  float sum = 0;
  for (const Input& input : inputs) sum += input.Value();
  const float dx =
      (1 / params[TR]) * dt * (-stage.x - sum - params[B] * stage.v + params[S] + feedback);
  const float y = Rectified(stage.x - stage.threshold);
  // The power alone is taken in double precision; the rest of dv follows from it.
  const float dv = (1 / params[TA]) * dt *
                   (std::pow(static_cast<double>(y), static_cast<double>(params[Q])) - stage.v);
  out = StateVariables(dx, dv, 0);
}

void Neuron::PreUpdate(float dt, float feedback) {
  Progress(dt, k1, state, feedback);
  Progress(dt, k2, state + k1 * 0.5f, feedback);
  Progress(dt, k3, state + (k1 * 0.5f) * SQRT2_MINUS_1 + k2 * ONE_MINUS_INV_SQRT2, feedback);
  Progress(dt, k4, state - (k2 * 0.5f) * SQRT2 + k3 * ONE_PLUS_INV_SQRT2, feedback);
}

void Neuron::UpdateState() {
  state.x += (k1.x + TWO_MINUS_SQRT2 * k2.x + TWO_PLUS_SQRT2 * k3.x + k4.x) / 6;
  state.v += (k1.v + TWO_MINUS_SQRT2 * k2.v + TWO_PLUS_SQRT2 * k3.v + k4.v) / 6;
}

void Neuron::SetAllParams(const float* p, float x0, float v0, float th) {
  for (int i = 0; i < PARAM_COUNT; ++i) params[i] = p[i];
  state.x = x0;
  state.v = v0;
  state.threshold = th;
}
