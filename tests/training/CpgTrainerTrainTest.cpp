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
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <string>
#include <vector>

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

// Trains a swarm of 2 particles for `evaluations` evaluations against the trial server.
Outcome TrainTwoParticles(TrialServer& server, int evaluations = 4) {
  SyncRunDirectory run;
  SharedLogCapture log({3});
  Outcome outcome;
  {
    Player player("Kestrelvane-Vendrik");
    auto* trainer = new CpgTrainer(player, 2, evaluations);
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

// The trial times of the fitness lines ("Movement length: d\ttime: t"), seconds.
std::vector<double> TrialTimes(const std::string& log) {
  const std::string key = "\ttime: ";
  std::vector<double> times;
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    times.push_back(std::strtod(log.c_str() + at + key.size(), nullptr));
  }
  return times;
}

}  // namespace

TEST(CpgTraining, EachTrialPosesWalksByTheNetworkAndEndsAtTheFallOnAConnectionOfItsOwn) {
  TrialServer server({true, 20});
  const Outcome o = TrainTwoParticles(server);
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
  const Outcome o = TrainTwoParticles(server);
  EXPECT_EQ(4, o.evaluations);
  EXPECT_EQ(1, Count(o.log, "Position source: none"));
  EXPECT_EQ(4, Count(o.log, " Fitness send: "));
  EXPECT_EQ(std::string::npos, o.log.find("nan"));
  EXPECT_EQ(std::string::npos, o.log.find("inf"));
}

TEST(CpgTraining, ALinkDroppedMidTrialRunsTheSameCandidateAgainOnTheNextConnection) {
  // The link drops after the network's third frame.
  TrialServer server({true, 20, TrialServer::Walking::LEGS_ONLY, 3});
  const Outcome o = TrainTwoParticles(server);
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

TEST(CpgTraining, AnUprightTrialEndsAfter30SUnlessItWalked0Point4MAndThenAfter60S) {
  // A robot that never falls, walking a set step per frame of the network: some 1500
  // frames in 30 s.
  const struct {
    const char* name;
    float stepM;
    double endS;
  } cases[] = {{"0.3 m in 30 s: too slow", 0.0002f, 30}, {"0.6 m in 30 s: on to the cap", 0.0004f, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrialServer::Options options;
    options.fallAfterLegFrames = -1;
    options.stepM = c.stepM;
    TrialServer server(options);
    const Outcome o = TrainTwoParticles(server, 2);
    EXPECT_EQ(2, o.evaluations);
    const std::vector<double> times = TrialTimes(o.log);
    ASSERT_EQ(2u, times.size()) << o.log;
    for (const double t : times) {
      // The first perception the trainer sees past the limit ends the trial. The server
      // answers the action thread's frames, so a trainer thread slowed by a loaded
      // machine may see the limit some perceptions late: within a second, far from the
      // other case's end.
      EXPECT_GE(t, c.endS);
      EXPECT_LT(t, c.endS + 1.0);
    }
  }
}
