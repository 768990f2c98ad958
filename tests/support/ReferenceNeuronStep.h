#pragma once

#include <algorithm>
#include <cmath>

/// One Runge-Kutta-Gill step of a Matsuoka neuron in double precision, written from the
/// textbook form of the method (exact square roots), for comparison with the network's
/// single-precision step. The input sum is held fixed over the step, as it is in a
/// synchronous network step. Only the first stage reads the output with the neuron's
/// threshold; the later stage states have threshold 0.
struct ReferenceNeuronStep {
  double k[4][2] = {};  // stage increments {dx, dv}
  double x = 0;
  double v = 0;

  /// params: TR, TA, B, Q, S.
  ReferenceNeuronStep(const double params[5], double x0, double v0, double threshold,
                      double inputSum, double feedback, double dt) {
    auto stage = [&](double sx, double sv, double sth, double* out) {
      out[0] = dt / params[0] * (-sx - inputSum - params[2] * sv + params[4] + feedback);
      out[1] = dt / params[1] * (std::pow(std::max(0.0, sx - sth), params[3]) - sv);
    };
    const double r = std::sqrt(2.0);
    stage(x0, v0, threshold, k[0]);
    stage(x0 + k[0][0] / 2, v0 + k[0][1] / 2, 0, k[1]);
    const double a = (r - 1) / 2, b = 1 - 1 / r;
    stage(x0 + a * k[0][0] + b * k[1][0], v0 + a * k[0][1] + b * k[1][1], 0, k[2]);
    const double c = 1 / r, d = 1 + 1 / r;
    stage(x0 - c * k[1][0] + d * k[2][0], v0 - c * k[1][1] + d * k[2][1], 0, k[3]);
    x = x0 + (k[0][0] + (2 - r) * k[1][0] + (2 + r) * k[2][0] + k[3][0]) / 6;
    v = v0 + (k[0][1] + (2 - r) * k[1][1] + (2 + r) * k[2][1] + k[3][1]) / 6;
  }
};
