/*
 * Runs the whole training loop on its own thread, between a trial server that plays the simulator
 * and a fake optimiser. The optimiser sends a trajectory of 500 rows of six angles, the trainer
 * writes it into the player's "TrainingWalk", runs a trial and sends one fitness back. Closing the
 * optimiser's end is how most tests stop the loop: the next read fails, and the stream's exception
 * comes out of the future's get(). The tests follow progress through the shared log and count its
 * lines.
 */
#include "training/MatlabTrainer.h"

#include "motion/TrajectoryActionSystem.h"
#include "player/Player.h"
#include "rcssnet/Addr.h"
#include "runtime/logging/Exception.h"
#include "support/FakeOptimiser.h"
#include "support/ProcessRunner.h"
#include "support/SharedLogCapture.h"
#include "support/SyncRunDirectory.h"
#include "support/TrialServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port nothing listens on: bound for a moment and let go.
std::uint16_t ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is still 0, so the system picks a free one; getsockname then tells
  // which.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The player, with its trajectory store in view.
struct InspectablePlayer : Player {
  InspectablePlayer() : Player("Kestrelvane-Vendrik") {}
  using BasePlayer::trajectorySystem;
};

// Finds the trajectory by name, since its id depends on what else the store holds. If there is
// none, the result is empty and the caller's check on the row count fails.
TrajectoryActionSystem::Trajectory TrainingWalk(InspectablePlayer& player) {
  for (int id = 0; id < player.trajectorySystem->TrajectoryCount(); ++id) {
    TrajectoryActionSystem::Trajectory t = player.trajectorySystem->GetTrajectory(id);
    if (t.name == "TrainingWalk") return t;
  }
  return {};
}

// A plain player's trainer on `server`, training on a thread of its own from the start,
// against a fake optimiser. Closing the optimiser ends the training; an owner that ends
// early closes it before waiting for the thread.
struct Training {
  explicit Training(const TrialServer& server) : trainer(player, optimiser.Port()) {
    player.Connect(rcss::net::Addr(server.Port(), "127.0.0.1"));
    // Started last, once the player is connected, because the thread uses the members through
    // `this`.
    run = std::async(std::launch::async, [this] { trainer.Train(); });
  }
  ~Training() {
    // The future is valid until get() is called, so this closes the optimiser only for a test that
    // left early. Without it, destroying the future would wait for a thread that is itself waiting
    // for numbers.
    if (run.valid()) optimiser.Close();
  }
  // The running thread holds the address of this object, so it must not be copied or moved.
  Training(const Training&) = delete;
  Training& operator=(const Training&) = delete;

  // The order of the members matters: the trainer's constructor needs the optimiser's port and the
  // player, so both stand before it.
  FakeOptimiser optimiser;
  SharedLogCapture log{16};
  Player player{"Kestrelvane-Vendrik"};
  MatlabTrainer trainer;
  std::future<void> run;  // last: waited for before what the thread uses goes
};

// Waits until `done` holds, polling; false after the timeout.
template <class F>
bool Eventually(F done, double timeoutS = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutS);
  // The condition is tested before the clock, so one that already holds gives true even with the
  // time used up.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

TEST(MatlabTraining, TrajectoriesLandInTheWalkAndEachFallSendsOneFitnessUntilTheOptimiserCloses) {
  SyncRunDirectory run;
  SharedLogCapture log({16});
  // The server's callback reads the log, so the log is declared first and outlives the server.
  TrialServer server({true, 400, TrialServer::Walking::AFTER_TRIAL_BEAM},
                     [&log] { return log.Count("going to walk") > 0; });
  FakeOptimiser optimiser;
  {
    // The inner block destroys the trainer and player before the log is counted below, so nothing
    // they run can still add lines.
    InspectablePlayer player;
    MatlabTrainer trainer(player, optimiser.Port());
    player.Connect(rcss::net::Addr(server.Port(), "127.0.0.1"));
    std::future<void> training = std::async(std::launch::async, [&trainer] { trainer.Train(); });

    ASSERT_TRUE(optimiser.WaitForConnection());
    ASSERT_TRUE(optimiser.SendTrajectory(FakeOptimiser::NumberedTrajectory()));
    const std::optional<std::string> first = optimiser.NextFitness(120);
    ASSERT_TRUE(first.has_value());
    const double fitness = std::strtod(first->c_str(), nullptr);
    EXPECT_TRUE(std::isfinite(fitness)) << *first;
    // Trials that are too short or broken score 0, so a positive value shows that a real walk was
    // measured.
    EXPECT_GT(fitness, 0.0) << *first;

    // Copied before the next trajectory goes out, while the optimiser has sent nothing that could
    // replace the rows.
    const TrajectoryActionSystem::Trajectory walk = TrainingWalk(player);
    ASSERT_EQ(500u, walk.rows.size());
    for (int id = 0; id < player.trajectorySystem->TrajectoryCount(); ++id) {
      const TrajectoryActionSystem::Trajectory bias = player.trajectorySystem->GetTrajectory(id);
      if (bias.name == "Bias") {
        EXPECT_EQ(bias.rows.at(0), walk.bias);
      }
    }
    // The joints that the six numbers of a row go to, in the order sent. Row 250, column 3 lands
    // at joint 19 as 251.5.
    const int joints[6] = {8, 18, 9, 19, 10, 20};
    for (int row : {0, 1, 250, 499}) {
      for (int c = 0; c < 6; ++c) EXPECT_EQ(row + 0.5 * c, walk.rows[row][joints[c]]) << row << "/" << c;
      // Joint 2 is not among the six, so it must stay 0.
      EXPECT_EQ(0.0, walk.rows[row][2]);
    }

    // A trajectory cut short ends training with the stream's error, threads joined.
    std::vector<double> cut = FakeOptimiser::NumberedTrajectory();
    cut.resize(1000);
    ASSERT_TRUE(optimiser.SendTrajectory(cut));
    ASSERT_TRUE(optimiser.Close());
    ASSERT_EQ(std::future_status::ready, training.wait_for(std::chrono::seconds(120)));
    EXPECT_THROW(training.get(), std::ios_base::failure);
  }
  EXPECT_EQ(1, log.Count("Player initialized"));
  EXPECT_EQ(1, log.Count("trajectory added"));
  EXPECT_EQ(1, log.Count("connection established"));
  // One fitness for two sendings: the cut trajectory produced none.
  EXPECT_EQ(1, log.Count("Fitness sent: "));
  EXPECT_GE(log.Count("going to walk"), 1) << log.Text();
  EXPECT_EQ(1, log.Count("Position source: the server's \"mypos\""));
}

TEST(MatlabTraining, WithoutAnOptimiserItRetriesAboutOnceASecondUntilOneListens) {
  SyncRunDirectory run;
  TrialServer server({true, -1, TrialServer::Walking::AFTER_TRIAL_BEAM});
  // Nothing listens here yet, so the first attempts to connect must fail.
  const std::uint16_t port = ClosedPort();
  SharedLogCapture log({16});
  {
    Player player("Kestrelvane-Vendrik");
    MatlabTrainer trainer(player, port);
    player.Connect(rcss::net::Addr(server.Port(), "127.0.0.1"));
    std::future<void> training = std::async(std::launch::async, [&trainer] { trainer.Train(); });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&log] { return log.Count("Exception in matlab communication: ") >= 2; }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A pause between attempts: far fewer failures than seconds allow.
    EXPECT_LE(log.Count("Exception in matlab communication: "), elapsed + 2);
    // Opens the same port the trainer has been trying, so a later attempt succeeds without a
    // restart.
    FakeOptimiser optimiser(port);
    ASSERT_TRUE(optimiser.WaitForConnection(1, 30));
    EXPECT_TRUE(Eventually([&log] { return log.Count("connection established") == 1; }));
    // Training would otherwise go on waiting for a trajectory; closing makes its read fail.
    optimiser.Close();
    ASSERT_EQ(std::future_status::ready, training.wait_for(std::chrono::seconds(120)));
    EXPECT_THROW(training.get(), std::ios_base::failure);
  }
}

TEST(MatlabTraining, WithoutMyposTheFitnessIsFinite) {
  SyncRunDirectory run;
  TrialServer server({false, 400, TrialServer::Walking::AFTER_TRIAL_BEAM});
  Training training(server);
  ASSERT_TRUE(training.optimiser.SendTrajectory(FakeOptimiser::NumberedTrajectory()));
  const std::optional<std::string> fitness = training.optimiser.NextFitness(120);
  ASSERT_TRUE(fitness.has_value());
  EXPECT_TRUE(std::isfinite(std::strtod(fitness->c_str(), nullptr))) << *fitness;
  EXPECT_EQ(1, training.log.Count("Position source: none"));
  // With its only trajectory scored, the trainer needs another one. Closing ends that read, so the
  // wait below can finish.
  training.optimiser.Close();
  ASSERT_EQ(std::future_status::ready, training.run.wait_for(std::chrono::seconds(120)));
  // get() also leaves the future invalid, so the destructor of `training` does not close the
  // optimiser again.
  EXPECT_THROW(training.run.get(), std::ios_base::failure);
}

TEST(MatlabTraining, ALinkDroppedMidTrialRerunsTheTrajectoryWithoutANewRead) {
  SyncRunDirectory run;
  // The link drops in the middle of the first replay.
  TrialServer server({true, -1, TrialServer::Walking::AFTER_TRIAL_BEAM, 10});
  Training training(server);
  ASSERT_TRUE(training.optimiser.SendTrajectory(FakeOptimiser::NumberedTrajectory()));
  // One trajectory sent, one fitness back: a second read would wait for ever.
  const std::optional<std::string> fitness = training.optimiser.NextFitness(120);
  ASSERT_TRUE(fitness.has_value());
  EXPECT_GE(server.Server().ConnectionCount(), 2);
  // Up to the fitness (the next trial may have begun since): one read, two runs.
  std::string trial = training.log.Text();
  // If the line is not in the log yet, find gives npos and substr keeps the whole text.
  trial = trial.substr(0, trial.find("Fitness sent: "));
  const auto count = [&trial](const std::string& text) {
    int n = 0;
    for (std::size_t at = trial.find(text); at != std::string::npos; at = trial.find(text, at + 1)) ++n;
    return n;
  };
  // The dropped run is repeated from the rows already stored: one read serves two runs, with one
  // reconnection between them.
  EXPECT_EQ(1, count("getting new trajectory: "));
  EXPECT_EQ(2, count("Running new trajectory: "));
  EXPECT_EQ(1, count("reconnecting.."));
  training.optimiser.Close();
  ASSERT_EQ(std::future_status::ready, training.run.wait_for(std::chrono::seconds(120)));
  EXPECT_THROW(training.run.get(), std::ios_base::failure);
}

TEST(MatlabTraining, ANumberAFloatCannotHoldEndsTrainingNamingItAndSendsNoFitness) {
  SyncRunDirectory run;
  TrialServer server({true, 400, TrialServer::Walking::AFTER_TRIAL_BEAM});
  Training training(server);
  ASSERT_TRUE(training.optimiser.WaitForConnection());
  std::vector<double> numbers = FakeOptimiser::NumberedTrajectory();
  // A double holds 1e300, but a float ends near 3.4e38. Index 7 is number 8 in the message, which
  // counts from 1.
  numbers[7] = 1e300;
  ASSERT_TRUE(training.optimiser.SendTrajectory(numbers));
  // No Close is needed here: the bad number itself ends the training.
  ASSERT_EQ(std::future_status::ready, training.run.wait_for(std::chrono::seconds(120)));
  // Caught by hand, since EXPECT_THROW would check the type but not the message.
  try {
    training.run.get();
    ADD_FAILURE() << "training went on";
  } catch (const Exception& e) {
    EXPECT_STREQ("Trajectory TrainingWalk not updated: number 8 of 3000, 1e+300, is no angle a float can hold",
                 e.what());
  }
  EXPECT_EQ("", training.optimiser.Received());
  // The number is refused before any trial starts, so no walk runs on a partly updated trajectory.
  EXPECT_EQ(0, training.log.Count("Running new trajectory: "));
}
