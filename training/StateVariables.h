#pragma once

/// A neuron's state, or one Runge-Kutta stage increment of it: the membrane state x,
/// the adaptation state v and the output threshold.
///
/// The arithmetic works on x and v only and gives threshold 0, so every stage state
/// built from the neuron's state is read with threshold 0. Assignment copies x and v
/// and keeps the target's threshold; copy construction copies all three.
struct StateVariables {
  float x = 0;
  float v = 0;
  float threshold = 0;

  StateVariables() = default;
  StateVariables(float x, float v, float threshold) : x(x), v(v), threshold(threshold) {}
  StateVariables(const StateVariables&) = default;

  /// Copies x and v; returns a copy of the result.
  StateVariables operator=(const StateVariables& other);

  StateVariables operator+(const StateVariables& other) const;
  StateVariables operator-(const StateVariables& other) const;
  StateVariables operator*(float factor) const;
  /// {0, 0, 0} when divisor is 0.
  StateVariables operator/(float divisor) const;
};
