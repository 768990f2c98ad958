#pragma once

#include "player/BasePlayer.h"

#include <string>

/// The concrete player of one process: the base player with the ball-follower
/// election's memory and the per-cycle strategy. Built on the main thread by the
/// start-up code before the options are read; Play and what it calls run on the
/// deciding (main) thread.
///
/// Play, GoaliePlay and UpdateTeaMInfos each live in a file of their own, which
/// builds A and C replace.
class Player : public BasePlayer {
 public:
  /// Builds the base player from the working directory's files, then takes the team
  /// name.
  explicit Player(std::string teamName);
  ~Player() override = default;

  /// One decision per perception.
  void Play() override;
  /// The goalie's behaviour.
  void GoaliePlay();
  /// Takes the heard ball-follower cost messages into the members below.
  void UpdateTeaMInfos();

 protected:
  float heardFollowerCost = 9999.0f;  // cost x 100 of the last cost message heard
  float heardFollowerDirection = 0;   // its hear direction, degrees; read by nothing
  float heardFollowerTime = 0;        // its hear time, seconds
  bool isBallFollower = false;
};
