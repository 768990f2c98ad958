#include "training/CLPSO.h"

#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double MAX_VELOCITY = 10000.0;
// e^10 - 1: with k below 10, the learning probability never reaches 0.05 + 0.45.
constexpr double LEARNING_DIVISOR = 22025.465794806718;
// The largest single-precision value below 0.5.
constexpr float MAX_INERTIA = 0.49999997f;

}  // namespace

CLPSO::CLPSO(int refreshingGap, int particleCount, int maxEvaluations, std::ostream& logStream)
    : refreshingGap(refreshingGap),
      particleCount(particleCount),
      maxEvaluations(maxEvaluations),
      logStream(logStream) {
  if (particleCount < 2) {
    throw Exception("The particle swarm needs at least 2 particles, not " +
                    std::to_string(particleCount));
  }
  if (maxEvaluations < particleCount) {
    throw Exception("The particle swarm's budget of " + std::to_string(maxEvaluations) +
                    " evaluations is below its " + std::to_string(particleCount) + " particles");
  }
  particles.assign(static_cast<std::size_t>(particleCount), SwarmParticle());
}

void CLPSO::Initialize(const float* lower, const float* upper, const float* initLower,
                       const float* initUpper) {
  for (int d = 0; d < DIMENSIONS; ++d) {
    // Written so that NaN fails too: a box outside the bounds would never be handed out.
    if (!(lower[d] <= initLower[d] && initLower[d] <= initUpper[d] && initUpper[d] <= upper[d])) {
      throw Exception(
          "The particle swarm's initial box does not lie inside its bounds in dimension " +
          std::to_string(d));
    }
  }

  currentParticle = -1;
  evaluations = 0;
  inertiaWeight = 0;
  for (int i = 0; i < particleCount; ++i) {
    SwarmParticle& p = particles[i];
    // Truncating division: particle 0 gets k = 0 and the last ones k = 9.
    const int k = (10 * i - 10) / (particleCount - 1);
    p.learningProbability = 0.05 + 0.45 * (std::exp(k) - 1) / LEARNING_DIVISOR;
    p.acceleration = 1.0 + 1.5 * drand48();
    p.refreshingGap = refreshingGap;
    p.lowerBounds = lower;
    p.upperBounds = upper;
    for (int d = 0; d < DIMENSIONS; ++d) {
      p.position[d] = initLower[d] + drand48() * (initUpper[d] - initLower[d]);
      p.velocity[d] = (random() % 20001) - 10000.0;
    }
    for (int d = 0; d < DIMENSIONS; ++d) p.bestPosition[d] = p.position[d];
  }
}

const float* CLPSO::GetNextValidParticle() {
  if (particles.front().lowerBounds == nullptr) {
    throw Exception("The particle swarm was asked for a candidate before it was initialised");
  }
  if (evaluations >= maxEvaluations) return nullptr;
  // While no particle lies inside the bounds, iterations follow one another without an
  // evaluation; the attraction to the best positions, which lie inside, brings one back.
  for (;;) {
    ++currentParticle;
    if (currentParticle == particleCount) {
      PrepareNextIteration();
      currentParticle = 0;
    }
    if (IsInside(particles[currentParticle])) return particles[currentParticle].position;
  }
}

bool CLPSO::IsInside(const SwarmParticle& p) const {
  for (int d = 0; d < DIMENSIONS; ++d) {
    // A NaN coordinate passes.
    if (p.lowerBounds[d] > p.position[d] || p.position[d] > p.upperBounds[d]) return false;
  }
  return true;
}

void CLPSO::SetFitness(float fitness) {
  if (currentParticle < 0) {
    MessageComposer(2) << "Particle swarm: a fitness of " << fitness
                       << " was reported before any candidate was handed out; ignored";
    return;
  }
  SwarmParticle& p = particles[currentParticle];
  ++evaluations;
  p.fitness = fitness;
  if (fitness > p.bestFitness) {
    p.bestFitness = fitness;
    p.stagnationCount = 0;
    for (int d = 0; d < DIMENSIONS; ++d) p.bestPosition[d] = p.position[d];
  } else {
    ++p.stagnationCount;
  }
}

void CLPSO::PrepareNextIteration() {
  // Rises with the evaluations spent, from 0 towards just below 0.5.
  inertiaWeight = (evaluations / particleCount) * MAX_INERTIA / (maxEvaluations / particleCount);
  for (int i = 0; i < particleCount; ++i) {
    SwarmParticle& p = particles[i];
    if (p.stagnationCount >= p.refreshingGap || p.exemplars[0] == -1) CalculateF(i);
    for (int d = 0; d < DIMENSIONS; ++d) {
      const float towardsExemplar = particles[p.exemplars[d]].bestPosition[d] - p.position[d];
      p.velocity[d] = inertiaWeight * p.velocity[d] + p.acceleration * drand48() * towardsExemplar;
      if (p.velocity[d] > MAX_VELOCITY) p.velocity[d] = MAX_VELOCITY;
      if (p.velocity[d] < -MAX_VELOCITY) p.velocity[d] = -MAX_VELOCITY;
    }
    // Positions are not clamped: a particle outside the bounds is just not handed out.
    for (int d = 0; d < DIMENSIONS; ++d) p.position[d] += p.velocity[d];
  }
}

void CLPSO::CalculateF(int i) {
  SwarmParticle& p = particles[i];
  bool learned = false;
  for (int d = 0; d < DIMENSIONS; ++d) {
    if (drand48() < p.learningProbability) {
      p.exemplars[d] = Tournament(i);
      learned = true;
    } else {
      p.exemplars[d] = i;
    }
  }
  if (!learned) {
    const long dimension = random() % DIMENSIONS;
    p.exemplars[dimension] = Tournament(i);
  }
  p.stagnationCount = 0;
}

int CLPSO::Tournament(int i) const {
  int a = 0;
  do {
    a = static_cast<int>(random() % particleCount);
  } while (a == i);
  int b = 0;
  do {
    b = static_cast<int>(random() % particleCount);
  } while (b == i);
  return particles[a].bestFitness > particles[b].bestFitness ? a : b;
}

float CLPSO::GetBestFitness(int i) const { return -particles.at(i).bestFitness; }

int CLPSO::GetBestParticleIndex() const {
  // The best of all, ties to the lowest index: comparing each particle with the first only
  // could name one worse than another that also beats the first.
  int best = 0;
  for (int i = 1; i < particleCount; ++i) {
    if (particles[i].bestFitness > particles[best].bestFitness) best = i;
  }
  return best;
}

const float* CLPSO::GetBestPosition(int i) const { return particles.at(i).bestPosition; }
