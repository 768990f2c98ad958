#pragma once

#include "player/Player.h"
#include "support/FakeServer.h"
#include "support/InDirectory.h"
#include "support/JointPlant.h"
#include "support/MustReturn.h"
#include "support/SpiedPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// A player built from a run directory, connected to a fake server that plays the joint
/// plant, with its perception and action threads running; the test's thread is the
/// deciding thread.
class PlayerOnPlant : public ::testing::Test {
 protected:
  static std::string RunDirectory() { return std::string(VENDRIK_SOURCE_DIR) + "/run"; }

  /// `unum`: the uniform number the player takes (the plant never tells one), or 0 for
  /// the world model's own start value.
  void Start(const std::string& directory = RunDirectory(), int unum = 0) {
    {
      InDirectory in(directory);
      player = std::make_unique<SpiedPlayer>();
    }
    if (unum > 0) player->WM().myId = TEAMMATE_1 + unum - 1;
    player->Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(server.Play(plant.Script(true)));  // timed: the init message carries no (syn)
    player->Initialize(false);
  }
  void TearDown() override {
    // A held plant keeps the server's thread, which the server's end needs; a test that
    // failed may have left it held.
    plant.Release();
    // Stops and joins the player's threads before the server goes.
    player.reset();
  }
  // The server's script thread plays the plant until the server goes, so the plant
  // outlives the server.
  JointPlant plant;
  FakeServer server;
  std::unique_ptr<SpiedPlayer> player;
};
