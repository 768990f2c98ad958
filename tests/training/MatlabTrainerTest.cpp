/*
 * Checks the trainer's fitness and its stream to the optimiser without running the training loop.
 * The tests that use the stream connect the trainer's socket to a fake optimiser themselves, which
 * must come before any sending or reading.
 */
#include "training/MatlabTrainer.h"

#include "player/Player.h"
#include "support/FakeOptimiser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

TEST(MatlabTrainer, FitnessGoesOutInTheDefaultFormatWithNothingAroundIt) {
  FakeOptimiser optimiser;
  Player player("Kestrelvane-Vendrik");
  MatlabTrainer trainer(player, optimiser.Port());
  trainer.optimiserSocket.connect(rcss::net::Addr(optimiser.Port(), "127.0.0.1"));
  ASSERT_TRUE(optimiser.WaitForConnection());

  // 2 + 0.2 / 21 = 2.0095238, which the default stream format cuts to six significant digits.
  trainer.SendFitness(trainer.CalcFitness(2.0f, 21.0f, 0.1f));
  EXPECT_EQ(std::optional<std::string>("2.00952"), optimiser.NextFitness());
  trainer.SendFitness(1.0f);
  EXPECT_EQ(std::optional<std::string>("1"), optimiser.NextFitness());
  // The two numbers arrive joined, "2.00952" and "1", as no separator or line end is sent.
  EXPECT_EQ("2.009521", optimiser.Received());
}

TEST(MatlabTrainer, FitnessOfAnInstantOrBrokenTrialIsZero) {
  Player player("Kestrelvane-Vendrik");
  MatlabTrainer trainer(player, 1);
  LogCapture log({16});
  EXPECT_EQ(0.0f, trainer.CalcFitness(3.0f, 0.00005f, 0.1f));
  EXPECT_EQ(0.0f, trainer.CalcFitness(NAN, 10.0f, 0.1f));
  EXPECT_EQ(0.0f, trainer.CalcFitness(INFINITY, 10.0f, 0.1f));
  EXPECT_TRUE(log.Contains("sent as 0"));
}

TEST(MatlabTrainer, TheOptimiserStreamFailsOnAShortTrajectory) {
  FakeOptimiser optimiser;
  Player player("Kestrelvane-Vendrik");
  MatlabTrainer trainer(player, optimiser.Port());
  trainer.optimiserSocket.connect(rcss::net::Addr(optimiser.Port(), "127.0.0.1"));
  std::vector<double> numbers = FakeOptimiser::NumberedTrajectory();
  // A whole trajectory has 3000 numbers; this one ends after 1000.
  numbers.resize(1000);
  ASSERT_TRUE(optimiser.SendTrajectory(numbers));
  ASSERT_TRUE(optimiser.Close());
  double value = 0;
  int read = 0;
  EXPECT_THROW(
      {
        while (read < FakeOptimiser::TRAJECTORY_NUMBERS) {
          trainer.optimiserIn >> value;
          ++read;
        }
      },
      std::ios_base::failure);
  // The read that meets the end of the stream throws before the counter goes up, so the count
  // covers successful reads only.
  EXPECT_EQ(1000, read);
  // Index 999 is row 166, column 3, at six numbers a row: 166 + 1.5 = 167.5.
  EXPECT_EQ(166 + 0.5 * 3, value) << "the last number read";
}
