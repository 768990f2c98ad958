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

  // ---- Ball-follower election and strategy (deciding thread) -------------------------

  /// One step of the election: true while this player is the ball follower. A heard cost
  /// below the own ball distance (x 100) within 0.5 s of game time counts against it;
  /// `hit` makes the role change only after 10 steps either way.
  bool AmIBallFollower();
  /// Where the ball, if it was just kicked toward the goalie, crosses the goalie's
  /// lateral line: metres, positive to its right; -2.05 when no kick is seen.
  float BallDestinationYToGoal();
  /// Formation 3 with the ball below x = -3, 4 above x = 3, else 2.
  void DecideStrategy();
  /// A dribbling test nothing calls: beams to (-4.26, -2.5), then dribbles to the right
  /// post of the opponent goal.
  void TestPlay();

 protected:
  /// The hysteresis count of the election: steps in a row against the current state.
  static constexpr int FOLLOWER_HIT_LIMIT = 10;

  /// Walks to the strategic position of the current formation.
  void WalkToStrategicPosition();
  /// Beams to the home position of the current formation, if it has one.
  void BeamHome();
  /// A goalie's dive to one side (FallRight 15 or FallLeft 16), then 2 s of rest.
  void Dive(int fall);
  /// Turns the body toward the head when the neck is turned more than `maxPanDeg`; false
  /// when it is not.
  bool TurnBodyToHead(float maxPanDeg);
  /// Dribbles to a point beside a post: the post's distance, its bearing plus the offset.
  void DribbleByPost(VisionObject post, float bearingOffsetDeg, float kickDistance);
  /// Waits until `seconds` of server time have passed or the agent stops.
  void WaitServerTime(float seconds);

  float heardFollowerCost = 9999.0f;  // cost x 100 of the last cost message heard
  float heardFollowerDirection = 0;   // its hear direction, degrees; read by nothing
  float heardFollowerTime = 0;        // its hear time, seconds
  bool isBallFollower = false;
  int hit = 0;  // election hysteresis, 0 to FOLLOWER_HIT_LIMIT; never refilled

  // The ball as the crossing prediction last saw it, camera frame {metres, degrees}, and
  // its displacement between the last two sightings.
  PolarVector2D lastPos;
  PolarVector2D vel;
  bool ballTracked_ = false;      // lastPos holds a sighting
  float lastBallSighting_ = 0;    // server time of that sighting

  int cycleNo = 0;  // TestPlay's calls
};
