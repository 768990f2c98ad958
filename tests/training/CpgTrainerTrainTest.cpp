#include "training/CpgTrainer.h"

#include "player/Player.h"
#include "rcssnet/Addr.h"
#include "support/EffectorItems.h"
#include "support/ProcessRunner.h"
#include "support/SharedLogCapture.h"
#include "support/SyncRunDirectory.h"
#include "support/TrialServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <string>

#include <unistd.h>

namespace {

// The network's own frames: the six leg-pitch velocities and nothing else of the body.
bool IsNetworkFrame(const std::string& frame) {
  const std::vector<std::string> legs = {"rle3", "lle3", "rle4", "lle4", "rle5", "lle5"};
  std::vector<std::string> synced = legs;
  synced.push_back("syn");
  const auto names = EffectorItems(frame);
  return names && (*names == legs || *names == synced);
}

struct Outcome {
  int connections = 0;
  int evaluations = 0;
  std::string log;
};

// Trains a swarm of 2 particles for 4 evaluations against the trial server.
Outcome TrainTwoByTwo(TrialServer& server) {
  SyncRunDirectory run;
  SharedLogCapture log({3});
  Outcome outcome;
  {
    Player player("Kestrelvane-Vendrik");
    auto* trainer = new CpgTrainer(player, 2, 4);
    player.Connect(rcss::net::Addr(server.Port(), "127.0.0.1"));
    std::future<void> training = std::async(std::launch::async, [trainer] { trainer->Train(); });
    if (training.wait_for(std::chrono::seconds(240)) != std::future_status::ready) {
      ADD_FAILURE() << "training did not end";
      player.Stop();
    }
    training.get();
    outcome.evaluations = trainer->optimiser.evaluations;
    EXPECT_FALSE(trainer->IsActing());
  }
  outcome.connections = server.Server().ConnectionCount();
  outcome.log = log.Text();
  return outcome;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(CpgTraining, EachTrialPosesWalksByTheNetworkAndEndsAtTheFallOnAConnectionOfItsOwn) {
  TrialServer server({true, 20});
  const Outcome o = TrainTwoByTwo(server);
  EXPECT_EQ(4, o.evaluations);
  // Four trials, each ended by its own connection's stop, and the one that found the
  // budget spent.
  EXPECT_EQ(5, o.connections);
  EXPECT_EQ(4, Count(o.log, " Fitness send: "));
  EXPECT_EQ(1, Count(o.log, "Position source: the server's \"mypos\""));
  EXPECT_EQ(std::string::npos, o.log.find("Exception in CPG training: ")) << o.log;
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE("connection " + std::to_string(c));
    const std::vector<std::string> frames = server.Server().Frames(c);
    int beams = 0;
    int network = 0;
    for (const std::string& f : frames) {
      beams += f.find("(beam -9.00 4.00 0.00)") != std::string::npos;
      network += IsNetworkFrame(f);
    }
    EXPECT_EQ(1, beams);
    // The robot falls after 20 frames of leg commands: the trial ends there.
    EXPECT_GE(network, 10);
    EXPECT_LE(network, 40);
  }
}

TEST(CpgTraining, WithoutMyposTheFallStateEndsEachTrialWithAFiniteFitness) {
  TrialServer server({false, 20});
  const Outcome o = TrainTwoByTwo(server);
  EXPECT_EQ(4, o.evaluations);
  EXPECT_EQ(1, Count(o.log, "Position source: none"));
  EXPECT_EQ(4, Count(o.log, " Fitness send: "));
  EXPECT_EQ(std::string::npos, o.log.find("nan"));
  EXPECT_EQ(std::string::npos, o.log.find("inf"));
}

TEST(CpgTraining, ALinkDroppedMidTrialRunsTheSameCandidateAgainOnTheNextConnection) {
  // The link drops after the network's third frame.
  TrialServer server({true, 20, TrialServer::Walking::LEGS_ONLY, 3});
  const Outcome o = TrainTwoByTwo(server);
  // The dropped trial gave no fitness: four scored trials still, on one more connection.
  EXPECT_EQ(4, o.evaluations);
  EXPECT_EQ(4, Count(o.log, " Fitness send: "));
  EXPECT_EQ(6, o.connections);
  // The same candidate on a fresh network sends the same hip commands: they follow the
  // hips' difference, which the symmetric pose keeps 0, and the gains of the candidate.
  const auto networkFrames = [&server](int connection) {
    std::vector<std::string> result;
    for (const std::string& f : server.Server().Frames(connection)) {
      if (IsNetworkFrame(f) && result.size() < 5) result.push_back(f.substr(0, f.find("(rle4")));
    }
    return result;
  };
  const std::vector<std::string> dropped = networkFrames(0);
  std::vector<std::string> rerun = networkFrames(1);
  ASSERT_FALSE(dropped.empty());
  ASSERT_GE(rerun.size(), dropped.size());
  EXPECT_NE(networkFrames(2), rerun) << "the next trial runs another candidate";
  rerun.resize(dropped.size());
  EXPECT_EQ(dropped, rerun);
}
