#pragma once

#include "player/BasePlayer.h"
#include "player/CallRun.h"
#include "runtime/geometry/VectorTypes.h"

#include <functional>
#include <string>

/// The concrete player of one process: the base player with the ball-follower
/// election's memory and the per-cycle strategy. Built on the main thread by the
/// start-up code before the options are read; Play and what it calls run on the
/// deciding (main) thread.
///
/// Play, GoaliePlay and UpdateTeaMInfos each live in a file of their own, which
/// builds A and C replace. Build A's player has other members and other movement
/// skills (the VENDRIK_BUILD_A parts below): an election without memory, its own turn
/// decision and walking forms, and ball skills with their own state.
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
  /// The rule every build's UpdateTeaMInfos applies to one drained message: a cost
  /// message with a valid cost is stored in the heard members (true); any other is left.
  bool TakeHeardCost(const HearMessage& heard);

  // ---- Ball-follower election and strategy (deciding thread) -------------------------

#if VENDRIK_BUILD_A
  /// The election without memory: false while a heard cost below the own ball distance
  /// (x 100) is within 0.5 s of game time, else true (and says so at level 21).
  bool AmIBallFollower() const;
#else
  /// One step of the election: true while this player is the ball follower. A heard cost
  /// below the own ball distance (x 100) within 0.5 s of game time counts against it;
  /// `hit` makes the role change only after 10 steps either way.
  bool AmIBallFollower();
#endif
  /// Where the ball, if it was just kicked toward the goalie, crosses the goalie's
  /// lateral line: metres, positive to its right; -2.05 when no kick is seen.
  float BallDestinationYToGoal();
  /// Formation 3 with the ball below x = -3, 4 above x = 3, else 2.
  void DecideStrategy();
#if VENDRIK_BUILD_A
  /// A stand-up test nothing calls: beams to (-0.26, -2.5), then gets up from lying on
  /// its back and on its front, over and over.
  void TestPlay();
#else
  /// A dribbling test nothing calls: beams to (-4.26, -2.5), then dribbles to the right
  /// post of the opponent goal.
  void TestPlay();
#endif

  // ---- Movement skills (deciding thread) ---------------------------------------------
  //
  // Each call looks at the world model once and makes at most one request; the caller
  // calls again next cycle. Only a kick and a pose block, until they have ended. A target
  // not known (not finite), or towards a point an own position or heading not yet fixed,
  // stops the running motion and gives false, leaving the skills' memory as it was.

  /// A sighting or a fix this recent (s) still holds; the server sends a view every 0.06 s.
  static constexpr float FRESH_S = 0.15f;
  /// True when the own position was fixed at most FRESH_S ago.
  static bool FixIsFresh(const WorldModel& wm);

#if VENDRIK_BUILD_A
  // Build A walks with a turn decision of its own and three walking forms of its own,
  // and dribbles by a state machine; it has none of build B's polar walking.

  /// Whether to turn on the spot toward bearing `target.angle` (degrees): 0 for no turn,
  /// else the signed turn, truncated. A turn starts above 30 degrees and ends below 12;
  /// with `backwardAllowed` a target behind (90 degrees or more) is turned to with the
  /// back, and a turn also ends above 168. The distance and `factor` play no part.
  int TurnNeeded(PolarVector2D target, float factor, bool backwardAllowed);
  /// Walks to a field point, then turns to the field heading `headingDeg`; true once
  /// within `radius` (three-dimensional, own height included) and facing the heading.
  bool MoveTo(const Vector2D& point, float headingDeg, float radius);
  /// A field player's walk to its place: true once within 2 m and facing the ball.
  bool MoveTo(const Vector2D& point);
  /// Walks to a seen object; true once within `reach` and facing it (front or back).
  bool MoveTo(VisionObject object, float reach);
  /// Brings the ball toward `target`: approach, turn around the ball until the target
  /// lies behind it, walk it forward while the target is beyond `kickDistance`, kick.
  void DribleTo(VisionObject target, float kickDistance);
  /// The dribble with other limits that kicks as soon as it is aligned.
  void ShootTo(const VisionObject& object);
  /// Turns the neck toward `object` when it is seen now, else sweeps: wide while the
  /// ball is lost for over 3 s, narrow around the field centre's direction otherwise.
  void DecideVision(const VisionObject& object);
  /// Walks to `object` (MoveTo above), then circles it until both opponent posts are
  /// ahead. The last value plays no part.
  bool GoBehind(VisionObject object, float reach, float unused);
  /// A field point as seen from the camera: {distance, bearing in degrees}.
  PolarVector2D FindLocalSafeTarget(const Vector2D& point) const;
#else
  /// Walks to a camera-relative target: true once the target was within `reach` (m) at
  /// the previous call, stays within `reach` x `keepRatio`, and the body faces
  /// `finalBearingDeg` (UnknownAngle: any way). Without `backwardAllowed` a target behind
  /// is turned to and walked to forward.
  bool MoveTo(const PolarVector3D& target, float reach, float finalBearingDeg, float keepRatio,
              bool backwardAllowed = true);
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
  /// until aligned, walks with it, and kicks within `kickDistance`; with another robot
  /// close in front (a duel) it kicks at once, aligned more loosely; with another robot
  /// within 0.8 m in the kick's line it first turns around the ball until the line clears
  /// that robot, and then kicks aligned as loosely as in a duel. A target never seen
  /// (infinite bearing) is searched for by turning around the ball; at the ball, one
  /// that is not a number stops the robot. Its own file.
  void DribleTo(const PolarVector2D& target, float kickDistance, bool targetSeen);
  /// The same toward a tracked object, where LandmarkPolar puts it. Its own file.
  void DribleTo(VisionObject target, float kickDistance);
  /// Turns the head toward `object` while it is seen, else sweeps (INVALID_OBJECT
  /// always sweeps). Its own file.
  void DecideVision(const VisionObject& object);
  /// Walks to `object`, then circles it until both opponent posts are ahead. Its own file.
  bool GoBehind(VisionObject object, float reach, float unused);
  /// Does nothing. Its own file.
  void ShootTo(const VisionObject& object);
  /// Always UnknownPolarVector2D. Its own file.
  PolarVector2D FindLocalSafeTarget(const Vector2D& point) const;
#endif
  /// Kicks with the foot on the ball's side at gain 20; the arguments are not read.
  void KickTo(VisionObject target, VisionObject via, float unused);
  /// The circling half of GoBehind alone.
  bool TurnAround(VisionObject object, float unused);
  /// Turns toward `object` by field positions and walks until within `stopDistance` (m).
  bool FollowObject(const VisionObject& object, float stopDistance);
  /// True when a player other than OPPONENT_11 was seen within the last 0.06 s less than
  /// 1 m away and within 10 degrees of straight ahead.
  bool ThereIsObstacle();
  /// True when another robot was seen within the last 0.15 s less than `within` metres
  /// away on the ground and within `aheadDeg` degrees of straight ahead.
  bool RobotCloseAhead(float within, float aheadDeg) const;
  /// The bearing (degrees) of the robot seen within the last 0.15 s less than `within`
  /// metres away on the ground whose bearing lies nearest to `lineDeg`; not a number when
  /// there is none.
  float RobotNearestLine(float within, float lineDeg) const;
  /// True when `test` holds for the camera-frame sighting of another robot seen within
  /// the last 0.15 s.
  bool AnyRobotSeen(const std::function<bool(const PolarVector3D&)>& test) const;

 protected:
#if !VENDRIK_BUILD_A
  /// The hysteresis count of the election: steps in a row against the current state.
  static constexpr int FOLLOWER_HIT_LIMIT = 10;
  /// The goalie's player type in the formations.
  static constexpr int GOALIE = 1;

  /// Our side goes for the ball in this play mode (KickOff, PlayOn, KickIn, CornerKick,
  /// GoalKick and FreeKick of ours, an offside of theirs): the election runs.
  static bool IsElectionMode(int playMode);
  /// Before kick-off and after a goal of either side, once per entry into the mode: the
  /// Idle pose, then the beam home (before kick-off the own index is first taken into the
  /// formation). False, doing nothing, in every other mode.
  bool BeamHomeOnEntry(int playMode);
  /// Walks to the strategic position of the current formation; true once there.
  bool WalkToStrategicPosition();
  /// Walks to the strategic position; once there, turns the body toward a head turned
  /// more than `maxPanDeg` (TurnBodyToHead) instead.
  void TakeStrategicPositionFacingHead(float maxPanDeg);
  /// Dribbles to a point beside one of their posts: the post's distance, its bearing plus
  /// the offset, or plus half the bearing to their other post where that is less; both
  /// posts where LandmarkPolar puts them.
  void DribbleByPost(VisionObject post, float bearingOffsetDeg, float kickDistance);
  /// What MoveTo does before a robot close ahead.
  enum class HoldStep { WALK, HOLD, BACK_OFF };
  /// MoveTo's hold: HOLD while a robot stands close ahead (RobotCloseAhead, within 0.6 m
  /// and nearer than the target `targetDistance` m away), for 2 s of holding at most; then
  /// BACK_OFF for 1 s, whatever stands ahead; else WALK.
  HoldStep HoldBeforeRobotAhead(float targetDistance);
  /// A flag's or post's camera-frame polar: as seen now; out of view, from its field
  /// position and a fix at most FRESH_S old; else as last seen. Any other object's
  /// polar as last seen.
  PolarVector3D LandmarkPolar(VisionObject landmark) const;
  /// DribleTo's turn round the ball: "UTurnRight" at gain 40, logged "UTURN" at level 20.
  void CircleTheBall(bool forward);
  /// True when the ball, seen within the last 0.15 s at `ball` less than 1.2 m away, has
  /// another robot (seen within 0.15 s) less than 0.4 m from it on the ground and nearer to
  /// it than this robot by more than 0.1 m.
  bool BallTakenByOther(const PolarVector3D& ball) const;
  /// DribleTo's yield: while BallTakenByOther, stops the motion ("YIELD" at level 20) and
  /// answers true, for 3 s of yielding at most; then false until it is broken off.
  bool YieldTheBall(const PolarVector3D& ball);
#endif
  /// Beams to the home position of the current formation, if it has one.
  void BeamHome();
  /// A goalie's dive to one side (FallRight 15 or FallLeft 16), then 2 s of rest.
  void Dive(int fall);
  /// Turns the body toward the head when the neck is turned more than `maxPanDeg`; false
  /// when it is not.
  bool TurnBodyToHead(float maxPanDeg);
  /// Waits until `seconds` of server time have passed or the agent stops.
  void WaitServerTime(float seconds);
  /// Sets TrajectoryAction::gain to `gain` (percent), then asks for trajectory `type`,
  /// played first row to last when `forward`, else in reverse.
  void RequestTrajectory(int type, double gain, bool forward);

  float heardFollowerCost = 9999.0f;  // cost x 100 of the last cost message heard
  float heardFollowerDirection = 0;   // its hear direction, degrees; read by nothing
  float heardFollowerTime = 0;        // its hear time, seconds
#if VENDRIK_BUILD_A
  /// A ball skill's memory: a turn on the spot under way, and whether the last request
  /// circled the ball (which holds the ordinary turns off until a walk or an alignment).
  struct BallSkillTurns {
    bool turning = false;
    bool TurnAroudFlag = false;
  };
  /// A ball skill's limits: distances in metres, angles in degrees, gains in percent. A
  /// turn toward the ball starts beyond its start angle and ends below its stop angle.
  struct BallSkillLimits {
    float atBallM;            // at the ball within this distance of it
    float approachStopDeg;    // approaching
    float approachStartDeg;
    double approachTurnGain;
    double approachWalkGain;  // beyond 1 m; nearer, 30 x the distance
    float atBallStopDeg;      // at the ball
    float atBallStartDeg;
    double atBallTurnGain;
    double circleGain;        // circling the ball
    bool walksTheBall;        // walks the ball on while the target is beyond the kick distance
  };
  /// The dribble's state machine, with the limits and memory of DribleTo or ShootTo.
  void PlayBallSkill(VisionObject target, float kickDistance, const BallSkillLimits& limits,
                     BallSkillTurns& turns);
  /// One step of a walk toward `target` {m, degrees}: a turn on the spot, front or back,
  /// while TurnNeeded asks for one, else a walk, backward toward a target behind.
  void WalkToward(const PolarVector2D& target);
  /// At a walk's end: the turn `turn` (TurnNeeded's), or with none the Idle pose; true
  /// once standing.
  bool TurnOrStand(int turn);

  int turnDirection = 0;       // TurnNeeded's turn under way, degrees; 0 for none
  bool turning = false;        // a turn of MoveTo(point) is under way
  BallSkillTurns dribleTurns;  // DribleTo's
  BallSkillTurns shootTurns;   // ShootTo's
#else
  bool isBallFollower = false;
  int hit = 0;  // election hysteresis, 0 to FOLLOWER_HIT_LIMIT; never refilled

  // The movement skills' memory, one player per process; deciding thread only.
  bool targetReached = false;  // the last MoveTo found its target within reach, whatever it was
  bool turning = false;        // a turn on the spot of MoveTo (walking or final) is under way
  CallRun hold_;               // the hold before a robot ahead
  float backOffUntil_ = -1;    // server time until which a hold that timed out steps back
  CallRun yield_;              // the yield of the ball
  bool atStrategicPosition_ = false;  // the last walk to the strategic position had arrived
#endif

  // The ball as the crossing prediction last saw it, camera frame {metres, degrees}, and
  // its displacement between the last two sightings.
  PolarVector2D lastPos;
  PolarVector2D vel;
  bool ballTracked_ = false;      // lastPos holds a sighting
  float lastBallSighting_ = 0;    // server time of that sighting

  int cycleNo = 0;  // TestPlay's calls
  bool followTurning = false;  // a turn of FollowObject is under way; deciding thread only
};
