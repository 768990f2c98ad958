// Build A's ball skills kick on the joint plant: the player's threads run, the test's
// thread decides, and every request the trajectory player takes is recorded with the
// gain it plays at.
#include "player/Player.h"
#include "runtime/body/NaoBot.h"

#include "support/FakeServer.h"
#include "support/JointPlant.h"
#include "support/MustReturn.h"
#include "support/PlayerFiles.h"
#include "support/ProcessRunner.h"
#include "support/SpiedPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ball and the right opponent post ("G2R" to a left-side player) seen in every
// perception, each {distance m, bearing, vertical angle in degrees}, by a level head.
struct Sighting {
  double distance, bearingDeg, verticalDeg;
};

class BallSkillsOnPlant : public ::testing::Test {
 protected:
  void Start(Sighting ball, Sighting post) {
    plant.SetVisionEvery(1);
    // The head stays level, so that the sightings stay true whatever the head is told.
    plant.SetLimits(NaoBot::NAO_HEAD_NECK, 0, 0);
    plant.SetSeen("B", ball.distance, ball.bearingDeg, ball.verticalDeg);
    plant.SetSeen("G2R", post.distance, post.bearingDeg, post.verticalDeg);
    const std::filesystem::path saved = std::filesystem::current_path();
    WritePlayerFiles(dir_);
    std::filesystem::current_path(dir_.Path());
    player = std::make_unique<SpiedPlayer>();
    std::filesystem::current_path(saved);
    // The side decides which posts are the opponent's; no thread runs yet.
    ASSERT_TRUE(player->WM().HandlePerception("(GS (unum 1) (team left))"));
    player->Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(server.Play(plant.Script(true)));  // timed: the init message carries no (syn)
    player->Initialize(false);
    // Decide once the ball and the post have been seen.
    const std::uint64_t mark = player->WM().SenseCount();
    while (player->WM().SenseCount() < mark + 3) player->WM().WaitForNewSense();
  }
  void TearDown() override { player.reset(); }

  TempDir dir_;
  JointPlant plant;  // outlives the server, whose thread plays it
  FakeServer server;
  std::unique_ptr<SpiedPlayer> player;
};

TEST_F(BallSkillsOnPlant, DribleToKicksWithTheFootOnTheBallsSideWithinTheKickDistance) {
  // The Part's case: ball 0.4 m at 5 degrees, the target 3 degrees off it, 3.5 m away.
  Start({0.4, 5, -50}, {3.5, 8, 2});
  MustReturn([this] { player->DribleTo(GOAL_RIGHT_THEM, 4.0f); });
  EXPECT_EQ((Played{"11@10", "4@100", "11@10"}), player->TakePlayed());
}

TEST_F(BallSkillsOnPlant, ABallRightOfCentreIsKickedWithTheRightFoot) {
  Start({0.4, -5, -50}, {3.5, -2, 2});
  MustReturn([this] { player->DribleTo(GOAL_RIGHT_THEM, 4.0f); });
  EXPECT_EQ((Played{"11@10", "5@100", "11@10"}), player->TakePlayed());
}

TEST_F(BallSkillsOnPlant, ShootToKicksWhenAlignedHoweverFarTheTarget) {
  Start({0.5, 5, -50}, {30, 8, 2});
  MustReturn([this] { player->ShootTo(GOAL_RIGHT_THEM); });
  EXPECT_EQ((Played{"11@10", "4@100", "11@10"}), player->TakePlayed());
}

}  // namespace
