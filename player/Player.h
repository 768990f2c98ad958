#pragma once

#include "player/BasePlayer.h"
#include "runtime/geometry/VectorTypes.h"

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

  // ---- Movement skills (deciding thread) ---------------------------------------------
  //
  // Each call looks at the world model once and makes at most one request; the caller
  // calls again next cycle. Only a kick blocks, until the kick has ended. A target not
  // known (not finite), or towards a point an own position or heading not yet fixed,
  // stops the running motion and gives false, leaving the arrival and turn flags as they
  // were.

  /// Walks to a camera-relative target: true once the target was within `reach` (m) at
  /// the previous call, stays within `reach` x `keepRatio`, and the body faces
  /// `finalBearingDeg` (UnknownAngle: any way).
  bool MoveTo(const PolarVector3D& target, float reach, float finalBearingDeg, float keepRatio);
  /// Walks to a field point, arriving facing the way the own heading gives. Build B does
  /// not read the third value; build C takes it as a bearing term. Its own file.
  bool MoveTo(const Vector2D& point, float reach, float unused = 0);
  /// Walks to a tracked object, keep ratio 1.2.
  bool MoveTo(VisionObject object, float reach, float finalBearingDeg);
  /// The turn-on-the-spot decision with its hysteresis: true, with the angle to turn in
  /// `angle`, while a turn is to be made toward `target` {m, degrees}; with
  /// `backwardAllowed` a target behind is faced with the back.
  bool IsTurnNeeded(PolarVector2D target, float& angle, bool backwardAllowed);
  /// Brings the ball toward `target` {m, degrees}: approaches the ball, turns around it
  /// until aligned, walks with it, and kicks within `kickDistance`. Its own file.
  void DribleTo(const PolarVector2D& target, float kickDistance, bool targetSeen);
  /// The same toward a tracked object. Its own file.
  void DribleTo(VisionObject target, float kickDistance);
  /// Turns the head toward `object` while it is seen, else sweeps (INVALID_OBJECT
  /// always sweeps). Its own file.
  void DecideVision(const VisionObject& object);
  /// Kicks with the foot on the ball's side at gain 20; the arguments are not read.
  void KickTo(VisionObject target, VisionObject via, float unused);
  /// Walks to `object`, then circles it until both opponent posts are ahead. Its own file.
  bool GoBehind(VisionObject object, float reach, float unused);
  /// The circling half of GoBehind alone.
  bool TurnAround(VisionObject object, float unused);
  /// Turns toward `object` by field positions and walks until within `stopDistance` (m).
  bool FollowObject(const VisionObject& object, float stopDistance);
  /// Does nothing. Its own file.
  void ShootTo(const VisionObject& object);
  /// Always UnknownPolarVector2D. Its own file.
  PolarVector2D FindLocalSafeTarget(const Vector2D& point) const;
  /// True when a player other than OPPONENT_11 was seen within the last 0.06 s less than
  /// 1 m away and within 10 degrees of straight ahead.
  bool ThereIsObstacle();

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
  /// Sets TrajectoryAction::gain to `gain` (percent), then asks for trajectory `type`,
  /// played first row to last when `forward`, else in reverse.
  void RequestTrajectory(int type, double gain, bool forward);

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

  // The movement skills' memory, one player per process; deciding thread only.
  bool targetReached = false;  // the last MoveTo found its target within reach, whatever it was
  bool turning = false;        // a turn on the spot of MoveTo (walking or final) is under way
  bool followTurning = false;  // a turn of FollowObject is under way
};
