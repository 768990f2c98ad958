// The blocking branches of play on the joint plant: the player's threads run, the test's
// thread decides, and a dive or a pose takes the perceptions it takes.
#include "player/Player.h"

#include "support/FakeServer.h"
#include "support/JointPlant.h"
#include "support/MustReturn.h"
#include "support/PlayerOnPlant.h"
#include "support/SharedLogCapture.h"
#include "support/SyntheticView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int HEAD_PITCH = 0;
constexpr int NECK_YAW = 1;

// The goalie at home, facing the field, and a ball kicked at it: rolling 0.04 m a cycle
// (2 m/s) in direction 170 degrees on a path that crosses the goalie's lateral line
// 0.53 m to its left, from 3.9 m to 2.2 m away along the path.
const Vector3D kGoalieCamera(-8.5f, 0, 0.54f);
const Vector3D kCrossing(-8.5f, 0.53f, 0.04f);
constexpr double kPathDeg = 170;
constexpr double kRollPerCycle = 0.04;
constexpr double kRollFrom = 3.9;
constexpr double kRollTo = 2.2;

// The goalie sees a kick only in two calls whose sightings lie 0.2 s of server time or
// less apart: the plant is held between the calls, so that each call sees the ball this
// many cycles (0.2 m) on from the call before, however slow the machine.
constexpr std::uint64_t kCyclesPerCall = 5;
// The goalie's trace line as it asks for the dive to its left.
const char* const kDiveRequest = "going to state : 16";

class PlayOnPlant : public PlayerOnPlant {
 protected:
  void SetUp() override {
    // A level head: the sightings below stay true whatever the head is told.
    plant.SetLimits(HEAD_PITCH, 0, 0);
    plant.SetLimits(NECK_YAW, 0, 0);
    plant.SetVisionEvery(1);
    Place(kGoalieCamera, 0);
  }
  // Where the robot stands (camera, heading in degrees): it sees every landmark from there.
  void Place(const Vector3D& camera, float headingDeg) {
    pose_.camera = camera;
    pose_.headingDeg = headingDeg;
    for (const char* landmark : {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"}) {
      See(landmark, View().LandmarkPosition(landmark));
    }
  }
  // The plant never names the side, and a player that is not told plays on the right.
  SyntheticView View() const { return SyntheticView(pose_, false); }
  void See(const std::string& name, const Vector3D& field) {
    const PolarVector3D pol = View().Polar(field);
    plant.SetSeen(name, pol.distance, pol.theta, pol.phi);
  }
  // The kicked ball, a cycle at a time, on the plant's thread; it stops at kRollTo.
  void RollBallAtTheGoalie() {
    const SyntheticView view = View();
    plant.SetRule([view, start = std::optional<std::uint64_t>()](JointPlant::State& state) mutable {
      if (!start) start = state.cycle;
      const double left = std::max(kRollTo, kRollFrom - kRollPerCycle * static_cast<double>(state.cycle - *start));
      const double path = kPathDeg * DEG_TO_RAD;
      const Vector3D ball(kCrossing.x - static_cast<float>(left * std::cos(path)),
                          kCrossing.y - static_cast<float>(left * std::sin(path)), kCrossing.z);
      const PolarVector3D pol = view.Polar(ball);
      char item[96];
      std::snprintf(item, sizeof item, "(pol %.2f %.2f %.2f)", pol.distance, pol.theta, pol.phi);
      for (auto& [name, text] : state.seen) {
        if (name == "B") text = item;
      }
    });
  }
  // Decides, a few perceptions apart, until `entry` has played; false after 40 calls.
  bool PlayUntil(const std::string& entry) {
    for (int call = 0; call < 40; ++call) {
      if (player->HasPlayed(entry)) return true;
      MustReturn([this] { player->Play(); });
      LetPerceptionsPass();
    }
    return player->HasPlayed(entry);
  }
  // Lets a few perceptions pass, so that the player has taken in what was scripted
  // before (the plant sends a changed item with its next perception).
  void LetPerceptionsPass(int count = 3) {
    for (int i = 0; i < count; ++i) player->WM().WaitForNewSense();
  }
  // Decides, the plant held between the calls, until the dive is asked for; the plant
  // must be held at kCyclesPerCall from the start. Returns the perceptions sent when the
  // diving call decided; nullopt after 40 calls without a dive.
  std::optional<std::uint64_t> DecideUntilTheDive() {
    for (std::uint64_t call = 1; call <= 40; ++call) {
      const std::uint64_t held = call * kCyclesPerCall;
      plant.HoldAt(held);
      // Every perception sent is announced: the call sees the last one the plant sent.
      player->WM().WaitForSenseAfter(held - 1);
      MustReturn([this] { player->Play(); });
      if (log_.Count(kDiveRequest) > 0) return held;
    }
    return std::nullopt;
  }
  // Frees the plant once the dive is asked for, as the dive needs its perceptions, then
  // runs `then` once the dive plays; on a thread of its own, since the deciding thread
  // is in the dive meanwhile.
  std::thread WhenDiving(std::function<void()> then) {
    return std::thread([this, then = std::move(then)] {
      const bool asked = log_.WaitFor(kDiveRequest);
      plant.Release();
      if (asked && player->WaitForPlayed("16@30")) then();
    });
  }
  int BeamsSent(const std::string& beam) {
    const std::vector<std::string> frames = server.Frames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const std::string& frame) {
      return frame.find(beam) != std::string::npos;
    }));
  }

 private:
  TruePose pose_;
  SharedLogCapture log_{10};
};

TEST_F(PlayOnPlant, AGoalScoredDuringADiveStillLeadsToTheBeam) {
  See("B", kCrossing);
  RollBallAtTheGoalie();
  plant.HoldAt(kCyclesPerCall);
  Start();
  // The goal falls while the goalie lies on the ground.
  std::thread referee = WhenDiving([this] { plant.SetPlayMode("Goal_Left"); });
  // Every call sees the ball 0.2 m nearer than at the call before: a kick.
  const std::optional<std::uint64_t> diveStart = DecideUntilTheDive();
  referee.join();
  ASSERT_TRUE(diveStart);
  // One dive and nothing after it.
  const Played played = player->TakePlayed();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ("16@30", played.back());
  EXPECT_EQ(1, std::count(played.begin(), played.end(), "16@30"));
  // The dive rests 2 s of server time after its pose is reached.
  EXPECT_GE(plant.Cycles() - *diveStart, 100u);
  // The mode acted on is the one remembered, not the goal read after the dive.
  EXPECT_EQ(PLAY_ON, player->lastPlayMode);

  MustReturn([this] { player->Play(); });
  EXPECT_EQ((Played{"11@10"}), player->TakePlayed());
  LetPerceptionsPass();
  EXPECT_EQ(1, BeamsSent("(beam -8.50 0.00 0.00)"));
  // Once per entry into the mode.
  MustReturn([this] { player->Play(); });
  LetPerceptionsPass();
  EXPECT_EQ(1, BeamsSent("(beam "));
  EXPECT_TRUE(player->TakePlayed().empty());
}

TEST_F(PlayOnPlant, ADiveEndsWhenTheServerGoes) {
  See("B", kCrossing);
  RollBallAtTheGoalie();
  plant.HoldAt(kCyclesPerCall);
  Start();
  std::thread closer = WhenDiving([this] { server.Close(); });
  EXPECT_TRUE(DecideUntilTheDive());
  closer.join();
  EXPECT_FALSE(player->WM().running);
}

TEST_F(PlayOnPlant, AGoalScoredDuringAKickStillLeadsToTheBeam) {
  // Player 3 (a default field role) in our half, the ball just ahead of it, 2 degrees to
  // its right, facing the opponent goal: with the ball below x = -3 it dribbles toward the
  // goal (30 degrees beside its left post, but no farther than its middle), within the
  // kick distance of 100, so it kicks as soon as it is the follower at the ball.
  const Vector3D camera(-4.15f, 0, 0.54f);
  const double heading = 0;
  const double ballDirection = (heading - 2) * DEG_TO_RAD;
  Place(camera, static_cast<float>(heading));
  See("B", Vector3D(camera.x + 0.15f * static_cast<float>(std::cos(ballDirection)),
                    0.15f * static_cast<float>(std::sin(ballDirection)), 0.04f));
  Start(RunDirectory(), 3);
  LetPerceptionsPass();
  // The goal falls while the kick plays.
  std::thread referee([this] {
    if (player->WaitForPlayed("5@100")) plant.SetPlayMode("Goal_Left");
  });
  // Five cycles of the election, the take-over in the sixth, the ball within reach.
  EXPECT_TRUE(PlayUntil("5@100"));
  referee.join();
  const Played played = player->TakePlayed();
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ((Played{"11@10", "5@100", "11@10"}), Played(played.end() - 3, played.end()));
  EXPECT_EQ(PLAY_ON, player->lastPlayMode);

  LetPerceptionsPass();
  MustReturn([this] { player->Play(); });
  EXPECT_EQ((Played{"11@10"}), player->TakePlayed());
  LetPerceptionsPass();
  // Home of player 3 in formation 3, the ball's formation.
  EXPECT_EQ(1, BeamsSent("(beam -7.00 -1.50 0.00)"));
}

}  // namespace
