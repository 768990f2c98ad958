#pragma once

#include "training/Particle.h"

#include <ostream>
#include <vector>

/// Comprehensive-learning particle swarm optimiser: maximises a fitness over a box of
/// 19 dimensions. There is no global best: each particle learns, dimension by
/// dimension, from the personal best of an exemplar chosen by tournament.
///
/// Driven ask-and-tell: `GetNextValidParticle` hands out a candidate inside the bounds,
/// the caller scores it and reports with `SetFitness`, once per candidate. Iterations
/// are prepared on the way when the swarm has been gone through. Randomness comes from
/// the C library's `drand48` and `random`, seeded once by start-up; for a given seed
/// the candidates are the same every run, since the draws happen in a fixed order.
///
/// The fields are public so that the trainer's tests can look into a run. Owned by its
/// trainer and used from one thread; an iteration allocates nothing.
class CLPSO {
 public:
  static constexpr int DIMENSIONS = 19;
  using SwarmParticle = Particle<DIMENSIONS, float, float>;

  /// Throws Exception for fewer than 2 particles or a budget below the particle count.
  /// The stream is kept for the owner and not written.
  CLPSO(int refreshingGap, int particleCount, int maxEvaluations, std::ostream& logStream);
  CLPSO(const CLPSO&) = delete;
  CLPSO& operator=(const CLPSO&) = delete;
  virtual ~CLPSO() = default;

  /// Starts a run: learning probabilities, accelerations, positions drawn in the initial
  /// box, velocities from -10000 to 10000. Best fitness, stagnation and exemplars of the
  /// particles are kept from an earlier run. Each pointer gives 19 values; lower and
  /// upper must outlive the run. Throws Exception unless
  /// lower <= initLower <= initUpper <= upper in every dimension.
  void Initialize(const float* lower, const float* upper, const float* initLower,
                  const float* initUpper);
  /// The 19 values of the next candidate, valid until the next call; null once the
  /// budget is spent. Throws Exception before the first `Initialize`.
  const float* GetNextValidParticle();
  /// Reports the fitness of the candidate handed out last. Before any hand-out it is
  /// ignored with a level-2 line.
  void SetFitness(float fitness);

  void PrepareNextIteration();
  /// Chooses particle i's exemplars and clears its stagnation count.
  void CalculateF(int i);

  /// The negated best fitness of particle i.
  float GetBestFitness(int i) const;
  /// The particle with the highest best fitness; ties go to the lowest index.
  int GetBestParticleIndex() const;
  const float* GetBestPosition(int i) const;

  int refreshingGap;
  int particleCount;
  int maxEvaluations;
  int currentParticle = -1;
  int evaluations = 0;
  float inertiaWeight = 0;
  std::ostream& logStream;
  std::vector<SwarmParticle> particles;

 private:
  /// Two particles other than i, drawn in turn; the better best fitness wins, ties to
  /// the second.
  int Tournament(int i) const;
  bool IsInside(const SwarmParticle& p) const;
};
