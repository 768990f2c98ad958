#pragma once

#include <cstddef>

/// One particle of the comprehensive-learning swarm (see `CLPSO`), with D dimensions,
/// positions of type P and fitness of type F. The swarm writes the fields directly.
///
/// The bounds point at the caller's two arrays of D values (not copied, not owned);
/// each `CLPSO::Initialize` points them anew. A particle without exemplars has
/// exemplars[0] == -1.
template <std::size_t D, class P, class F>
class Particle {
 public:
  Particle() = default;
  Particle(const Particle&) = default;
  Particle& operator=(const Particle&) = default;
  virtual ~Particle() = default;

  int stagnationCount = 0;  // evaluations since bestFitness last improved
  int refreshingGap = 7;    // stagnationCount at which the exemplars are chosen anew
  double acceleration = 0;
  double learningProbability = 0;  // chance that a dimension learns from another particle
  const P* upperBounds = nullptr;
  const P* lowerBounds = nullptr;
  P position[D] = {};
  P bestPosition[D] = {};
  P velocity[D] = {};
  int exemplars[D] = {-1};  // per dimension, the particle whose best position it follows
  F fitness = 0;            // the last fitness reported
  F bestFitness = -2e9;
};
