// Both walking trainers, one trial each, on the real simulation server, with and
// without its own-position sensor. They run only where a server is installed
// (SIM_PREFIX, see support/SimServer.h) and skip in CI. Each prints its figures: the
// fitness, the trial's length in server seconds and the position source. Without the
// sensor the server still measures, but a tap takes its positions out before the
// player sees them, and the self-localised fixes are compared with them.

#include "training/CpgTrainer.h"
#include "training/MatlabTrainer.h"

#include "player/Player.h"
#include "rcssnet/Addr.h"
#include "support/FakeOptimiser.h"
#include "support/ProcessRunner.h"
#include "support/SharedLogCapture.h"
#include "support/SimServer.h"
#include "support/SyncRunDirectory.h"
#include "support/TruthTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The world model's time line at its detail level: every perception's server time.
constexpr int TIME_LEVEL = 4;
// The self-localisation's level, which logs every fix ("My pos: ").
constexpr int FIX_LEVEL = 13;
// A head centre above this is a robot still on its feet; a standing Nao's is near 0.5 m.
constexpr double UPRIGHT_HEAD_M = 0.4;

struct Trial {
  double fitness = NAN;
  double seconds = NAN;  // server time from the trial's start line to its fitness line
};

// The trials in a log: each starts at the first `start` line after the previous
// trial's end and ends at a `fitness` line, which holds the fitness after the text.
std::vector<Trial> TrialsIn(const std::string& log, const std::string& start, const std::string& fitness) {
  std::vector<Trial> trials;
  std::istringstream lines(log);
  std::string line;
  double now = NAN;
  double began = NAN;
  while (std::getline(lines, line)) {
    const std::size_t time = line.find("Time: ");
    if (time != std::string::npos) now = std::strtod(line.c_str() + time + 6, nullptr);
    if (std::isnan(began) && line.find(start) != std::string::npos) began = now;
    const std::size_t at = line.find(fitness);
    if (at != std::string::npos) {
      trials.push_back({std::strtod(line.c_str() + at + fitness.size(), nullptr), now - began});
      began = NAN;
    }
  }
  return trials;
}

struct FixErrors {
  int fixes = 0;
  int upright = 0;
  double worstUprightX = 0;  // |self-localised x - true x|, the head above UPRIGHT_HEAD_M
  double sumUprightX = 0;
  double worstX = 0;  // the same over every fix, falling and lying too
};

// The self-localised fixes logged from the first `start` line to the last `end` line,
// each against the truth the server measured in the same perception.
FixErrors FixErrorsIn(const std::string& log, const std::vector<TruthTap::Truth>& truths,
                      const std::string& start, const std::string& end) {
  std::map<long, TruthTap::Truth> byTime;  // by the server time in hundredths
  for (const TruthTap::Truth& t : truths) byTime[std::lround(t.time * 100)] = t;
  const std::size_t from = log.find(start);
  const std::size_t to = log.rfind(end);
  FixErrors errors;
  if (from == std::string::npos || to == std::string::npos || to < from) return errors;
  std::istringstream lines(log.substr(from, to - from));
  std::string line;
  double now = NAN;
  // Times before the window's first line: the one logged last before it.
  const std::size_t lastTime = log.rfind("Time: ", from);
  if (lastTime != std::string::npos) now = std::strtod(log.c_str() + lastTime + 6, nullptr);
  while (std::getline(lines, line)) {
    const std::size_t time = line.find("Time: ");
    if (time != std::string::npos) now = std::strtod(line.c_str() + time + 6, nullptr);
    const std::size_t fix = line.find("My pos: xyz( ");
    if (fix == std::string::npos || std::isnan(now)) continue;
    const auto truth = byTime.find(std::lround(now * 100));
    if (truth == byTime.end()) continue;
    const double error = std::fabs(std::strtod(line.c_str() + fix + 13, nullptr) - truth->second.x);
    ++errors.fixes;
    errors.worstX = std::max(errors.worstX, error);
    if (truth->second.z > UPRIGHT_HEAD_M) {
      ++errors.upright;
      errors.worstUprightX = std::max(errors.worstUprightX, error);
      errors.sumUprightX += error;
    }
  }
  return errors;
}

std::string Described(const FixErrors& e) {
  std::ostringstream text;
  text << "; self-localised x off the truth by at most " << e.worstUprightX << " m (mean "
       << (e.upright > 0 ? e.sumUprightX / e.upright : NAN) << " m) over " << e.upright
       << " fixes with the head above " << UPRIGHT_HEAD_M << " m, at most " << e.worstX << " m over all "
       << e.fixes;
  return text.str();
}

std::string SourceIn(const std::string& log) {
  const std::size_t at = log.find("Position source: ");
  return at == std::string::npos ? "(not logged)" : log.substr(at, log.find('\n', at) - at);
}

// The six leg pitches of the shipped walk (joints 8, 18, 9, 19, 10, 20), its cycle
// repeated to the optimiser's 500 rows.
std::vector<double> ShippedWalkAsTrajectory() {
  std::ifstream in("Actions/data/Walk.trj");
  std::string name;
  int rows = 0;
  int continuous = 0;
  in >> name >> rows >> continuous;
  std::vector<std::vector<double>> table(static_cast<std::size_t>(rows) + 1, std::vector<double>(20));
  for (auto& row : table) {
    for (double& v : row) in >> v;
  }
  // Columns in the file's joint order: 8, 18, 9, 19, 10, 20 are columns 12 to 17.
  std::vector<double> numbers;
  for (int r = 0; numbers.size() < FakeOptimiser::TRAJECTORY_NUMBERS; ++r) {
    const std::vector<double>& row = table[1 + static_cast<std::size_t>(r % rows)];
    numbers.insert(numbers.end(), row.begin() + 12, row.begin() + 18);
  }
  return numbers;
}

class TrainersOnTheServer : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!SimServer::Installed()) GTEST_SKIP() << "no simulation server installed (set SIM_PREFIX)";
  }
  const char* Mypos() const { return GetParam() ? "mypos on" : "mypos off"; }
  // With the sensor on the player connects to the server; without, through the tap.
  std::uint16_t PlayerPort() {
    if (GetParam()) return SimServer::AgentPort();
    tap_.emplace(SimServer::AgentPort());
    return tap_->Port();
  }
  std::string FixFigures(const std::string& log, const std::string& start, const std::string& end) const {
    if (!tap_) return "";
    EXPECT_NE(std::string::npos, log.find("Position source: the own self-localised position"))
        << "the tap let the server's position through";
    const FixErrors errors = FixErrorsIn(log, tap_->Truths(), start, end);
    EXPECT_GT(errors.fixes, 0) << "no fix logged with a truth to compare";
    return Described(errors);
  }

  std::optional<TruthTap> tap_;
};

}  // namespace

TEST_P(TrainersOnTheServer, APatternGeneratorTrialEndsWithAFiniteFitness) {
  SyncRunDirectory run;
  SimServer server(true);
  const std::uint16_t port = PlayerPort();
  SharedLogCapture log({3, TIME_LEVEL, FIX_LEVEL});
  int evaluations = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  {
    Player player("Kestrelvane-Vendrik");
    auto* trainer = new CpgTrainer(player, 2, 2);
    player.Connect(rcss::net::Addr(port, "127.0.0.1"));
    std::future<void> training = std::async(std::launch::async, [trainer] { trainer->Train(); });
    if (training.wait_for(std::chrono::seconds(600)) != std::future_status::ready) {
      ADD_FAILURE() << "training did not end";
      player.Stop();
    }
    training.get();
    evaluations = trainer->optimiser.evaluations;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const std::string text = log.Text();
  // The position source is logged once, at the first trial's first measurement.
  const std::vector<Trial> trials = TrialsIn(text, "Position source: ", " Fitness send: ");
  EXPECT_EQ(2, evaluations);
  ASSERT_EQ(2u, trials.size());
  for (const Trial& t : trials) EXPECT_TRUE(std::isfinite(t.fitness));
  EXPECT_EQ(std::string::npos, text.find("Exception in CPG training: ")) << server.Output();
  std::cout << "cpg, " << Mypos() << ": " << SourceIn(text) << "; fitness " << trials[0].fitness << " after "
            << trials[0].seconds << " s, then " << trials[1].fitness << "; both trials " << wall
            << " s of wall time" << FixFigures(text, "Position source: ", " Fitness send: ") << "\n";
}

TEST_P(TrainersOnTheServer, AnExternalOptimiserTrialEndsWithAFiniteFitness) {
  SyncRunDirectory run;
  SimServer server(true);
  const std::uint16_t port = PlayerPort();
  FakeOptimiser optimiser;
  SharedLogCapture log({16, TIME_LEVEL, FIX_LEVEL});
  std::string sent;
  {
    Player player("Kestrelvane-Vendrik");
    MatlabTrainer trainer(player, optimiser.Port());
    player.Connect(rcss::net::Addr(port, "127.0.0.1"));
    std::future<void> training = std::async(std::launch::async, [&trainer] { trainer.Train(); });
    ASSERT_TRUE(optimiser.WaitForConnection(1, 120));
    ASSERT_TRUE(optimiser.SendTrajectory(ShippedWalkAsTrajectory()));
    const std::optional<std::string> fitness = optimiser.NextFitness(300);
    // The optimiser closing ends training with the stream's error.
    optimiser.Close();
    if (training.wait_for(std::chrono::seconds(120)) != std::future_status::ready) player.Stop();
    EXPECT_THROW(training.get(), std::ios_base::failure);
    ASSERT_TRUE(fitness.has_value()) << server.Output();
    sent = *fitness;
  }
  const std::string text = log.Text();
  EXPECT_TRUE(std::isfinite(std::strtod(sent.c_str(), nullptr))) << sent;
  const std::vector<Trial> trials = TrialsIn(text, "Running new trajectory: ", "Fitness sent: ");
  ASSERT_EQ(1u, trials.size());
  std::cout << "matlab, " << Mypos() << ": " << SourceIn(text) << "; fitness \"" << sent << "\" after "
            << trials[0].seconds << " s" << FixFigures(text, "Running new trajectory: ", "Fitness sent: ")
            << "\n";
}

INSTANTIATE_TEST_SUITE_P(Mypos, TrainersOnTheServer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "On" : "Off"; });
