/*
 * Tests the CLPSO swarm optimiser through its ask-and-tell cycle: GetNextValidParticle hands out a
 * candidate and SetFitness reports its value. The helpers seed both C library generators and
 * replay the optimiser's random draws on a copy of its particles, so results can be compared
 * exactly and not just by range. Those comparisons hold only while the optimiser and the replay
 * draw in the same order from the same seed. The other tests cover the evaluation budget, refused
 * arguments, ties, NaN and a whole optimisation run.
 */
#include "training/CLPSO.h"

#include "runtime/logging/Exception.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

constexpr int D = CLPSO::DIMENSIONS;

// Seeds two separate generators: seed48 sets the state behind drand48, srandom the one behind
// random(). A replay that reset only one of them would drift from the optimiser.
void Seed(unsigned short s) {
  unsigned short words[3] = {s, static_cast<unsigned short>(s + 1),
                             static_cast<unsigned short>(s + 2)};
  seed48(words);
  srandom(s);
}

// The trainer's box: [-1, 1] in every dimension, also for the first positions.
struct Box {
  float lower[D], upper[D];
  Box(float lo = -1, float hi = 1) {
    for (int d = 0; d < D; ++d) lower[d] = lo, upper[d] = hi;
  }
};

// The swarm keeps pointers to the box's bounds: the box must outlive the run.
void Start(CLPSO& swarm, const Box& box) {
  swarm.Initialize(box.lower, box.upper, box.lower, box.upper);
}

// One ask and tell; the fitness is -sum x^2.
bool AskAndTell(CLPSO& swarm) {
  // A null candidate means the budget is spent, and then no fitness may be reported. The best
  // possible fitness is 0, at the origin.
  const float* x = swarm.GetNextValidParticle();
  if (x == nullptr) return false;
  float sum = 0;
  for (int d = 0; d < D; ++d) sum += x[d] * x[d];
  swarm.SetFitness(-sum);
  return true;
}

// The optimiser's draws replayed on a copy of its particles, written from its contract:
// a tournament draws a, then b (each again while it hits i); CalculateF draws one
// drand48 per dimension, and a tournament for each learning one, or else one random()
// for the dimension and then a tournament; an iteration treats each particle in turn,
// exemplars first, then one drand48 per dimension for its velocity.
using Swarm = std::vector<CLPSO::SwarmParticle>;

// Needs at least two particles, or the loops never end. The two draws may name the same particle,
// and on equal fitness b wins because the comparison is strict.
int ReplayTournament(const Swarm& swarm, int i) {
  const long n = static_cast<long>(swarm.size());
  long a, b;
  do {
    a = random() % n;
  } while (a == i);
  do {
    b = random() % n;
  } while (b == i);
  return static_cast<int>(swarm[a].bestFitness > swarm[b].bestFitness ? a : b);
}

void ReplayExemplars(Swarm& swarm, int i) {
  CLPSO::SwarmParticle& p = swarm[i];
  bool learned = false;
  for (int d = 0; d < D; ++d) {
    // A dimension that does not learn follows the particle's own best position.
    p.exemplars[d] = i;
    if (drand48() < p.learningProbability) {
      p.exemplars[d] = ReplayTournament(swarm, i);
      learned = true;
    }
  }
  // Makes sure that at least one dimension follows another particle; the dimension is drawn before
  // the tournament, as the order of draws matters.
  if (!learned) {
    const long dimension = random() % D;
    p.exemplars[dimension] = ReplayTournament(swarm, i);
  }
  p.stagnationCount = 0;
}

void ReplayIteration(Swarm& swarm, float w) {
  for (std::size_t i = 0; i < swarm.size(); ++i) {
    CLPSO::SwarmParticle& p = swarm[i];
    // An exemplar of -1 marks a particle that has not chosen yet, so it chooses even when its
    // stagnation count is 0.
    if (p.stagnationCount >= p.refreshingGap || p.exemplars[0] == -1) {
      ReplayExemplars(swarm, static_cast<int>(i));
    }
    for (int d = 0; d < D; ++d) {
      // The pull is computed in double and rounded to float only after the clamp; rounding earlier
      // could change the last bit and break the exact comparisons.
      const double pull =
          p.acceleration * drand48() * (swarm[p.exemplars[d]].bestPosition[d] - p.position[d]);
      p.velocity[d] = static_cast<float>(std::clamp(w * p.velocity[d] + pull, -10000.0, 10000.0));
    }
    for (int d = 0; d < D; ++d) p.position[d] += p.velocity[d];
  }
}

}  // namespace

TEST(CLPSO, LearningProbabilitiesFollowTheTruncatedExponentialTable) {
  const double table[] = {0.05,     0.050035, 0.050131, 0.05039,  0.051095,
                          0.053012, 0.058222, 0.072385, 0.110883, 0.215533};
  // Splits the 40 particles over the ten table values: five in the first row, four in each of the
  // next eight, three in the last (37 to 39).
  const int firstOfRow[] = {0, 5, 9, 13, 17, 21, 25, 29, 33, 37, 40};
  Seed(1);
  CLPSO swarm(7, 40, 40000, std::cout);
  const Box box;
  Start(swarm, box);
  for (int k = 0; k < 10; ++k) {
    for (int i = firstOfRow[k]; i < firstOfRow[k + 1]; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(table[k], swarm.particles[i].learningProbability, 1e-6);
    }
  }
}

TEST(CLPSO, InitializeDrawsAccelerationThenPositionAndVelocityPerDimension) {
  Box box;
  float initLower[D], initUpper[D];
  // The bounds differ from one dimension to the next, so a draw scaled with another dimension's
  // bounds would show.
  for (int d = 0; d < D; ++d) initLower[d] = -0.5f + 0.01f * d, initUpper[d] = 0.25f + 0.02f * d;
  Seed(7);
  CLPSO swarm(5, 3, 30, std::cout);
  swarm.Initialize(box.lower, box.upper, initLower, initUpper);

  // Starting again from the same seed makes the loop below draw the numbers Initialize drew. Its
  // calls must therefore keep this order: one acceleration per particle, then position and
  // velocity for each dimension.
  Seed(7);
  for (const CLPSO::SwarmParticle& p : swarm.particles) {
    EXPECT_EQ(1.0 + 1.5 * drand48(), p.acceleration);
    for (int d = 0; d < D; ++d) {
      SCOPED_TRACE(d);
      EXPECT_EQ(static_cast<float>(initLower[d] + drand48() * (initUpper[d] - initLower[d])),
                p.position[d]);
      // The remainder runs from 0 to 20000, which gives whole velocities from -10000 to 10000.
      EXPECT_EQ(static_cast<float>((random() % 20001) - 10000.0), p.velocity[d]);
      EXPECT_EQ(p.position[d], p.bestPosition[d]);
      EXPECT_GE(p.position[d], initLower[d]);
      EXPECT_LE(p.position[d], initUpper[d]);
    }
    EXPECT_EQ(5, p.refreshingGap);
    EXPECT_EQ(-1, p.exemplars[0]);
    EXPECT_EQ(0, p.stagnationCount);
    // The best starts far below the fitness values used here, so a particle's first report
    // replaces it.
    EXPECT_EQ(-2e9f, p.bestFitness);
  }
}

TEST(CLPSO, TheFirstAskHandsOutParticleZeroWithoutAnIteration) {
  Seed(2);
  CLPSO swarm(7, 40, 40000, std::cout);
  const Box box;
  Start(swarm, box);
  // Compares addresses, not values: the candidate is the particle's own position array.
  EXPECT_EQ(swarm.particles[0].position, swarm.GetNextValidParticle());
  EXPECT_EQ(0, swarm.currentParticle);
  EXPECT_EQ(-1, swarm.particles[0].exemplars[0]);
  EXPECT_EQ(0, swarm.inertiaWeight);
}

TEST(CLPSO, AfterOneRoundTheNextAskPreparesAnIterationWhereEveryParticleChoosesExemplars) {
  Seed(3);
  CLPSO swarm(7, 40, 40000, std::cout);
  const Box box;
  Start(swarm, box);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(swarm.particles[i].position, swarm.GetNextValidParticle());
    swarm.SetFitness(static_cast<float>(i));
  }

  // The 40th fitness completes the round, but nothing moves until this ask.
  const float* next = swarm.GetNextValidParticle();
  ASSERT_NE(nullptr, next);
  // A budget of 40000 over 40 particles makes 1000 rounds; one is complete, hence 1 / 1000 of the
  // full factor.
  EXPECT_EQ(1 * 0.49999997f / 1000, swarm.inertiaWeight);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const CLPSO::SwarmParticle& p = swarm.particles[i];
    for (int d = 0; d < D; ++d) {
      EXPECT_GE(p.exemplars[d], 0);
      EXPECT_LT(p.exemplars[d], 40);
    }
    EXPECT_EQ(0, p.stagnationCount);
    for (int d = 0; d < D; ++d) EXPECT_LE(std::fabs(p.velocity[d]), 10000.0f);
  }
  EXPECT_EQ(40, swarm.evaluations) << "iterations prepared on the way spend no evaluation";
}

TEST(CLPSO, SetFitnessKeepsTheBestAndCountsEverythingElseAsStagnation) {
  struct Case {
    const char* name;
    float best;
    float reported;
    bool improves;
  };
  // Only a strictly higher fitness counts as better. NaN compares false with everything and so
  // ends up with the stagnating cases.
  const Case cases[] = {
      {"higher", 3, 4, true},
      {"equal", 3, 3, false},
      {"lower", 3, -1, false},
      {"NaN", 3, std::nanf(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seed(4);
    CLPSO swarm(7, 4, 40, std::cout);
    const Box box;
    Start(swarm, box);
    CLPSO::SwarmParticle& p = swarm.particles[0];
    ASSERT_EQ(p.position, swarm.GetNextValidParticle());
    // Set after the ask, so that the report below meets a known state. Starting the count at 2
    // tells a reset (0) from one more failure (3).
    p.bestFitness = c.best;
    p.stagnationCount = 2;
    p.position[0] = 0.5f;  // moved since its best
    p.bestPosition[0] = -0.5f;
    swarm.SetFitness(c.reported);
    EXPECT_EQ(1, swarm.evaluations);
    EXPECT_EQ(c.improves ? 0 : 3, p.stagnationCount);
    EXPECT_EQ(c.improves ? c.reported : c.best, p.bestFitness);
    EXPECT_EQ(c.improves ? 0.5f : -0.5f, p.bestPosition[0]);
  }
}

TEST(CLPSO, CalculateFDrawsOneNumberPerDimensionAndTournamentsTieToTheSecond) {
  struct Case {
    const char* name;
    double learningProbability;
    float bestFitness[3];
  };
  const Case cases[] = {
      {"always learns, all tied", 1.0, {0, 0, 0}},
      {"always learns, particle 2 best", 1.0, {0, 1, 5}},
      {"never learns: one dimension from a tournament", 0.0, {0, 1, 5}},
      {"sometimes learns", 0.5, {0, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seed(5);
    CLPSO swarm(7, 3, 30, std::cout);
    const Box box;
    Start(swarm, box);
    // With three particles, a tournament for particle 0 can only draw 1 or 2, so these two fitness
    // values decide every result.
    for (int i = 0; i < 3; ++i) swarm.particles[i].bestFitness = c.bestFitness[i];
    swarm.particles[0].learningProbability = c.learningProbability;

    // Two seeds: under one, the dimension drawn by a particle that learns nothing is the
    // same modulo 19 as modulo 18.
    for (unsigned short seed : {6, 7}) {
      SCOPED_TRACE(seed);
      // Any value but 0 will do: it makes the reset checked below visible.
      swarm.particles[0].stagnationCount = 9;
      // The copy is taken before either side draws, so the replay and CalculateF start from the
      // same particles and, reseeded, the same numbers.
      Swarm expected = swarm.particles;
      Seed(seed);
      ReplayExemplars(expected, 0);
      Seed(seed);
      swarm.CalculateF(0);
      for (int d = 0; d < D; ++d) {
        EXPECT_EQ(expected[0].exemplars[d], swarm.particles[0].exemplars[d]) << "dimension " << d;
      }
      EXPECT_EQ(0, swarm.particles[0].stagnationCount);
      // Picks out the first case, the only one whose third fitness is 0. There the learning
      // probability is 1, which drand48 never reaches, so every dimension holds a tournament.
      if (c.bestFitness[2] == 0) {
        // Every tournament was a tie between particles 1 and 2, and b won.
        for (int d = 0; d < D; ++d) EXPECT_NE(0, swarm.particles[0].exemplars[d]);
      }
    }
  }
}

TEST(CLPSO, AnIterationTreatsEachParticleInTurnWithItsOwnDraws) {
  Seed(13);
  CLPSO swarm(2, 4, 40, std::cout);
  const Box box;
  Start(swarm, box);
  const float fitness[] = {3, 1, 4, 1, 5, 9, 2, 6};
  for (float f : fitness) {  // two rounds: every particle has its exemplars
    ASSERT_NE(nullptr, swarm.GetNextValidParticle());
    swarm.SetFitness(f);
  }
  // The gap is 2, so a count of 2 triggers a new choice and a count of 1 does not. Both are set by
  // hand to have the two branches in one iteration.
  swarm.particles[1].stagnationCount = 2;  // reaches the gap: chooses anew
  swarm.particles[3].stagnationCount = 1;  // keeps its exemplars
  Swarm expected = swarm.particles;
  Seed(14);
  swarm.PrepareNextIteration();
  Seed(14);
  // Runs after the real iteration because it needs the inertia weight which that iteration has
  // just set.
  ReplayIteration(expected, swarm.inertiaWeight);
  // A budget of 40 over 4 particles makes 10 rounds, of which two are complete.
  EXPECT_EQ(2 * 0.49999997f / 10, swarm.inertiaWeight);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    for (int d = 0; d < D; ++d) {
      SCOPED_TRACE(d);
      EXPECT_EQ(expected[i].exemplars[d], swarm.particles[i].exemplars[d]);
      EXPECT_EQ(expected[i].velocity[d], swarm.particles[i].velocity[d]);
      EXPECT_EQ(expected[i].position[d], swarm.particles[i].position[d]);
    }
  }
}

TEST(CLPSO, VelocitiesAreClampedButPositionsAreNot) {
  Seed(8);
  CLPSO swarm(7, 2, 4, std::cout);
  const Box box;
  Start(swarm, box);
  // The two reports complete the round, and with no further ask no iteration has run yet; the
  // explicit call below is the first.
  ASSERT_TRUE(AskAndTell(swarm));
  ASSERT_TRUE(AskAndTell(swarm));
  float before[2][D];
  for (int i = 0; i < 2; ++i) {
    for (int d = 0; d < D; ++d) {
      before[i][d] = swarm.particles[i].position[d];
      // w is about 0.25 now; the pull towards the exemplars stays within 2.5 * 2.
      swarm.particles[i].velocity[d] = d % 2 == 0 ? 48000.0f : -48000.0f;
    }
  }
  swarm.PrepareNextIteration();
  EXPECT_EQ(1 * 0.49999997f / 2, swarm.inertiaWeight);
  for (int i = 0; i < 2; ++i) {
    for (int d = 0; d < D; ++d) {
      // About 0.25 * 48000 = 12000, and a pull of at most 5 cannot bring that back under the limit
      // of 10000.
      const float v = d % 2 == 0 ? 10000.0f : -10000.0f;
      EXPECT_EQ(v, swarm.particles[i].velocity[d]);
      // The new position lies far outside the box, which the iteration itself does not prevent.
      EXPECT_EQ(before[i][d] + v, swarm.particles[i].position[d]);
    }
  }
}

TEST(CLPSO, ASpentBudgetAnswersNoneWithoutAnIteration) {
  Seed(9);
  CLPSO swarm(7, 2, 2, std::cout);
  const Box box;
  Start(swarm, box);
  ASSERT_TRUE(AskAndTell(swarm));
  ASSERT_TRUE(AskAndTell(swarm));
  const float position = swarm.particles[0].position[0];
  // Asking twice shows that the refusal is stable: the current particle, the weight and the
  // positions stay as they were after the last report.
  EXPECT_EQ(nullptr, swarm.GetNextValidParticle());
  EXPECT_EQ(nullptr, swarm.GetNextValidParticle());
  EXPECT_EQ(1, swarm.currentParticle);
  EXPECT_EQ(0, swarm.inertiaWeight);
  EXPECT_EQ(position, swarm.particles[0].position[0]);
}

TEST(CLPSO, RefusesArgumentsThatWouldHangOrDivideByZero) {
  // A lone particle could never draw another one for a tournament, and 39 evaluations for 40
  // particles give zero whole rounds to divide by.
  EXPECT_THROW(CLPSO(7, 1, 40, std::cout), Exception);
  EXPECT_THROW(CLPSO(7, 0, 40, std::cout), Exception);
  EXPECT_THROW(CLPSO(7, 40, 39, std::cout), Exception);

  CLPSO swarm(7, 4, 40, std::cout);
  // Asking before a successful Initialize is an error, unlike asking after the budget is spent,
  // which returns null.
  EXPECT_THROW(swarm.GetNextValidParticle(), Exception);

  struct Case {
    const char* name;
    Box init;
  };
  const Case outside[] = {
      {"below the bounds", Box(-2, 1)},
      {"above the bounds", Box(-1, 1.5f)},
      {"empty", Box(0.5f, -0.5f)},
      {"NaN", Box(std::nanf(""), 1)},
  };
  const Box bounds;
  for (const Case& c : outside) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(swarm.Initialize(bounds.lower, bounds.upper, c.init.lower, c.init.upper),
                 Exception);
  }
  EXPECT_THROW(swarm.GetNextValidParticle(), Exception) << "a refused start starts nothing";
}

TEST(CLPSO, AFitnessBeforeAnyCandidateIsIgnoredAndLogged) {
  Seed(10);
  CLPSO swarm(7, 4, 40, std::cout);
  const Box box;
  Start(swarm, box);
  LogCapture log({2});
  // No candidate has been handed out yet, so there is no particle this value could belong to.
  swarm.SetFitness(1.5f);
  EXPECT_EQ(1u, log.Lines().size());
  EXPECT_EQ(0, swarm.evaluations);
  for (const CLPSO::SwarmParticle& p : swarm.particles) EXPECT_EQ(-2e9f, p.bestFitness);
}

TEST(CLPSO, SeededRunsGiveTheSameCandidates) {
  auto run = [] {
    // Seeded before the swarm is built, so the start positions repeat along with everything drawn
    // later.
    Seed(11);
    CLPSO swarm(7, 10, 200, std::cout);
    const Box box;
    Start(swarm, box);
    std::vector<float> candidates;
    while (const float* x = swarm.GetNextValidParticle()) {
      candidates.insert(candidates.end(), x, x + D);
      swarm.SetFitness(-std::fabs(x[0]) - std::fabs(x[1]));
    }
    return candidates;
  };
  const std::vector<float> first = run();
  // Each of the 200 evaluations contributes one candidate of D values, which also shows that the
  // loop used the whole budget.
  EXPECT_EQ(200u * D, first.size());
  EXPECT_EQ(first, run());
}

TEST(CLPSO, BestQueriesFindTheHighestBestFitness) {
  CLPSO swarm(7, 4, 40, std::cout);
  const float best[] = {1, 5, 3, 5};
  for (int i = 0; i < 4; ++i) swarm.particles[i].bestFitness = best[i];
  // Particles 1 and 3 tie at 5 and the lower index is returned.
  EXPECT_EQ(1, swarm.GetBestParticleIndex());
  // GetBestFitness gives the value with its sign turned, so a best of 5 reads as -5.
  EXPECT_EQ(-5, swarm.GetBestFitness(1));
  EXPECT_EQ(swarm.particles[2].bestPosition, swarm.GetBestPosition(2));
}

TEST(CLPSO, ASwarmClimbsTowardsTheTopOfAParaboloid) {
  Seed(12);
  CLPSO swarm(7, 40, 4000, std::cout);
  const Box box;
  Start(swarm, box);
  float firstRound = -1e30f;
  for (int n = 0; n < 40; ++n) {
    ASSERT_TRUE(AskAndTell(swarm));
    // After a report currentParticle still names the particle just evaluated; it moves on only
    // with the next ask.
    firstRound = std::max(firstRound, swarm.particles[swarm.currentParticle].fitness);
  }
  // The condition does all the work: it evaluates candidates until the budget is spent.
  while (AskAndTell(swarm)) {
  }
  EXPECT_EQ(4000, swarm.evaluations);
  // The swarm climbs slowly here: its start velocities span +-10000 on a box of width 2,
  // and its inertia stays low; a third of the first round's distance is far above it.
  const float best = swarm.particles[swarm.GetBestParticleIndex()].bestFitness;
  // Fitness is never positive here, so a third of it is nearer the top: a first round at -3 asks
  // for a best above -1.
  EXPECT_GT(best, firstRound / 3) << "first round " << firstRound << ", best " << best;
}
