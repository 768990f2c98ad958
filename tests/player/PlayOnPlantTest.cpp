// The blocking branches of play on the joint plant: the player's threads run, the test's
// thread decides, and a dive or a pose takes the perceptions it takes.
#include "player/Player.h"

#include "support/FakeServer.h"
#include "support/JointPlant.h"
#include "support/PlayerOnPlant.h"
#include "support/SyntheticView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int HEAD_PITCH = 0;
constexpr int NECK_YAW = 1;

// The goalie at home, facing the field: its camera and the ball's two places. The ball
// comes from 3.2 m to 3 m straight ahead, moving 0.2 m in direction 170 degrees, so its
// path crosses the goalie's lateral line 0.53 m to its left.
const Vector3D kGoalieCamera(-8.5f, 0, 0.54f);
const Vector3D kBallThen(-5.5f - 0.2f * static_cast<float>(std::cos(170 * DEG_TO_RAD)),
                         -0.2f * static_cast<float>(std::sin(170 * DEG_TO_RAD)), 0.04f);
const Vector3D kBallNow(-5.5f, 0, 0.04f);

class PlayOnPlant : public PlayerOnPlant {
 protected:
  void SetUp() override {
    // A level head: the sightings below stay true whatever the head is told.
    plant.SetLimits(HEAD_PITCH, 0, 0);
    plant.SetLimits(NECK_YAW, 0, 0);
    plant.SetVisionEvery(1);
    for (const char* landmark : {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"}) {
      See(landmark, View().LandmarkPosition(landmark));
    }
  }
  SyntheticView View() const {
    TruePose pose;
    pose.camera = kGoalieCamera;
    // The plant never names the side, and a player that is not told plays on the right.
    return SyntheticView(pose, false);
  }
  void See(const std::string& name, const Vector3D& field) {
    const PolarVector3D pol = View().Polar(field);
    plant.SetSeen(name, pol.distance, pol.theta, pol.phi);
  }
  // Lets a few perceptions pass, so that the player has taken in what was scripted
  // before (the plant sends a changed item with its next perception).
  void LetPerceptionsPass(int count = 3) {
    for (int i = 0; i < count; ++i) player->WM().WaitForNewSense();
  }
  int BeamsSent(const std::string& beam) {
    const std::vector<std::string> frames = server.Frames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const std::string& frame) {
      return frame.find(beam) != std::string::npos;
    }));
  }
};

TEST_F(PlayOnPlant, AGoalScoredDuringADiveStillLeadsToTheBeam) {
  See("B", kBallThen);
  Start();
  LetPerceptionsPass();
  // The goalie's first sight of the ball is no kick.
  MustReturn([this] { player->Play(); });

  See("B", kBallNow);
  LetPerceptionsPass();
  // The goal falls while the goalie lies on the ground.
  std::thread referee([this] {
    if (player->WaitForPlayed("16@30")) plant.SetPlayMode("Goal_Left");
  });
  const std::uint64_t diveStart = plant.Cycles();
  MustReturn([this] { player->Play(); });
  referee.join();
  // One dive and nothing after it (the walk of the first call may start late).
  const Played played = player->TakePlayed();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ("16@30", played.back());
  EXPECT_EQ(1, std::count(played.begin(), played.end(), "16@30"));
  // The dive rests 2 s of server time after its pose is reached.
  EXPECT_GE(plant.Cycles() - diveStart, 100u);
  // The mode acted on is the one remembered, not the goal read after the dive.
  EXPECT_EQ(PLAY_ON, player->lastPlayMode);

  LetPerceptionsPass();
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
  See("B", kBallThen);
  Start();
  LetPerceptionsPass();
  MustReturn([this] { player->Play(); });
  See("B", kBallNow);
  LetPerceptionsPass();
  std::thread closer([this] {
    if (player->WaitForPlayed("16@30")) server.Close();
  });
  MustReturn([this] { player->Play(); });
  closer.join();
  EXPECT_FALSE(player->WM().running);
}

}  // namespace
