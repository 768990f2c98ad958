#pragma once

#include "runtime/body/AgentBody.h"
#include "runtime/world/BaseObject.h"
#include "runtime/world/DynamicObject.h"
#include "runtime/world/FallReadings.h"
#include "runtime/world/HearMessage.h"
#include "runtime/world/PlayerObject.h"
#include "runtime/geometry/VectorTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

class ConnectionManager;
class ParseTree;

/// The play mode as seen from our side of the field.
enum PlayModeType {
  BEFORE_KICK_OFF = 0,
  KICK_OFF_US,
  KICK_OFF_THEM,
  PLAY_ON,
  KICK_IN_US,
  KICK_IN_THEM,
  CORNER_KICK_US,
  CORNER_KICK_THEM,
  GOAL_KICK_US,
  GOAL_KICK_THEM,
  FREE_KICK_US,
  FREE_KICK_THEM,
  GOAL_SCORED_US,    // we scored
  GOAL_SCORED_THEM,
  OFFSIDE_US,        // offside by us
  OFFSIDE_THEM,
  GAME_OVER,
  PLAY_MODE_UNKNOWN
};

/// Everything the agent knows: times, play mode, its uniform number, its body, the
/// landmarks, the ball and the players it has seen, its own field pose and camera
/// attitude, heard team messages and whether it has fallen.
///
/// Owned by the agent (as WorldModel) together with the link it reads from. Threads:
/// - the perception thread runs Sense, the only writer of the model's data;
/// - the main, action and console threads and the trainers read its data without a
///   lock, as plain numbers, through the unlocked reads below (a reader may see a
///   perception half applied), and wait for perceptions with WaitForNewSense /
///   WaitForSenseAfter;
/// - GetNextNewHeardMessage is the deciding thread's, and takes the mailbox lock.
/// HandlePerception is Sense's work on one message, callable directly where no thread
/// runs (tests, benchmarks).
///
/// Frames: the field frame is team-relative (own goal line at x = -9, +y to the left
/// facing the opponent goal, z up); the camera frame is that of every stored
/// localPolar, with the neck's turn and the head's tilt already undone: the torso's.
class WorldModelCore {
 public:
  /// Which key a vision expression came under; both are parsed alike.
  enum VisionDataType { VISION_POS = 0, VISION_SEE = 1 };

  /// 4x4, column by column: element (row r, column c) is at 4 * c + r. Only the upper
  /// 3x3 block ever holds a rotation.
  using RotationMatrix = std::array<float, 16>;

  static constexpr float FIELD_LENGTH = 18.0f;
  static constexpr float FIELD_WIDTH = 12.0f;
  static constexpr float GOAL_WIDTH = 2.1f;
  static constexpr float GOAL_DEPTH = 0.6f;
  static constexpr float GOAL_HEIGHT = 0.8f;
  static constexpr float PENALTY_LENGTH = 1.8f;
  static constexpr float PENALTY_WIDTH = 3.9f;

  /// Fills the name maps for the right side and places the landmarks. `link` is not
  /// owned and must outlive the perception thread.
  explicit WorldModelCore(ConnectionManager* link);
  virtual ~WorldModelCore() = default;
  // `objects` points into this very object.
  WorldModelCore(const WorldModelCore&) = delete;
  WorldModelCore& operator=(const WorldModelCore&) = delete;

  // ---- Perception loop ----------------------------------------------------------

  /// The perception thread's body: receives, handles and announces messages while
  /// `running` is set. A link failure ends it; at its end `running` is clear and every
  /// waiter is woken. Starting it again (after a reconnect) restarts the clock.
  void Sense();
  /// Parses one message and applies it, then localises when it carried vision. False
  /// for an empty or unparsable message, which must not be announced.
  bool HandlePerception(const std::string& message);

  /// Waits for the next perception announced after this call, or for the loop to
  /// stop; returns at once while `running` is clear. Any thread.
  void WaitForNewSense();
  /// A mark for WaitForSenseAfter. Take it before the event you wait to see answered
  /// (agent start-up: before starting the perception thread and sending the scene).
  std::uint64_t SenseCount() const;
  /// Waits until a perception was announced after `mark` was taken, or until the loop
  /// ended or was stopped after that. Unlike WaitForNewSense it does not give up while
  /// `running` is still clear, since the loop may not have started yet.
  void WaitForSenseAfter(std::uint64_t mark);
  /// The same for at most `timeoutS` seconds; whether it came.
  bool WaitForSenseAfter(std::uint64_t mark, double timeoutS);
  /// Clears `running` and wakes every waiter. The loop itself ends after the message
  /// it is receiving. Any thread.
  void StopSense();
  /// Why the last run of Sense ended badly: a link that broke (what arrived was no
  /// frame) or a server that closed before its first perception; nullopt after a stop,
  /// a close after play, and while the loop runs. Any thread.
  std::optional<std::string> LinkFailure() const;

  // ---- Perception grammar ---------------------------------------------------------

  /// Dispatches one top-level expression. False only for a time that did not advance:
  /// the rest of that message is then skipped.
  bool SelectParser(const std::string& key, ParseTree* item);
  bool ParseTime(ParseTree* item);
  void ParseGameState(ParseTree* item);
  void ParseVision(ParseTree* item, VisionDataType type);
  void ParseHingeJointInfo(ParseTree* item);
  void ParseUniversalJointInfo(ParseTree* item);
  void ParseGyroInfo(ParseTree* item);
  void ParseAccelerationInfo(ParseTree* item);
  void ParseForceResistanceInfo(ParseTree* item);
  void ParseHearMessage(ParseTree* item);
  /// Reads a touch expression and keeps nothing; nothing dispatches to it.
  void ParseTouchInfo(ParseTree* item);
  /// Side-dependent server names; calling again for the other side replaces them.
  void SetupPlayModeMap(bool left);
  void SetupVisionPerceptorMap(bool left);

  // ---- Self-localisation ----------------------------------------------------------

  /// One update after a vision message: own fix, then ball and players.
  void UpdateGlobalPositions();
  /// Chooses landmarks and makes one fix; true when a fix was stored.
  bool UpdateMyPosition();
  /// Two landmarks on one goal line, `a` with the smaller field y; takes the camera as
  /// level. True when the fix was stored.
  bool LocalizeWith2Flags(VisionObject a, VisionObject b);
  /// Corner flag, the post nearer to it, the other post; fixes position and attitude.
  /// True when the fix was stored.
  bool LocalizeWith3Flags(VisionObject flag, VisionObject nearPost, VisionObject farPost);
  /// The six matrices for a three-landmark fix at own position `me`: `reference` is the
  /// camera vector of the goal-line centre on the ground.
  std::array<RotationMatrix, 6> CalculateRotationValues(const Vector3D& reference,
                                                         VisionObject flag,
                                                         const Vector3D& me) const;
  /// Camera vector to field vector (relative to the own position), by the matrices of
  /// the last fix; FieldToCamera is its inverse.
  Vector3D CameraToField(const Vector3D& camera) const;
  Vector3D FieldToCamera(const Vector3D& field) const;

  // ---- Unlocked reads ---------------------------------------------------------------
  //
  // The other threads read what the perception thread writes through these, never
  // through the fields. Each copies plain numbers while the perception thread may be
  // writing them, so a reader sees an old value, a new one or a perception half applied.
  // They stay out of line, in WorldModelCoreReads.cpp, so that ThreadSanitizer sees one
  // of them as the top frame of every such race: tests/tsan.supp lets exactly those
  // races pass. The model's other operations that those threads call read through
  // these too.

  float CurrentTime() const;
  float GameTime() const;
  float LastLocalizationTime() const;
  /// A PlayModeType.
  int PlayMode() const;
  /// The own VisionObject, 9 to 19.
  int MyId() const;
  /// 0 upright or undecided, 1 to 4 fallen (see UpdateFallingState).
  int GetFallState() const;
  /// The measured angle (degrees) and rate (radians per second) of one axis of a
  /// NaoBot::Joint, 0 to 21.
  float JointAngle(int joint, Body::JointAxis axis = Body::FIRST_AXIS) const;
  float JointRate(int joint, Body::JointAxis axis) const;
  Vector3D GyroRate() const;
  /// The torso's accelerometer (m/s^2): about (0, 0, 9.81) standing upright.
  Vector3D Acceleration() const;
  Vector3D FootForce(Body::AgentFoot foot) const;
  /// The whole body at once, to save it as a posture.
  AgentBody BodyNow() const;
  /// The sighting and field position of a tracked object, 0 to 30.
  float LastSeenTime(VisionObject object) const;
  PolarVector3D LocalPolar(VisionObject object) const;
  Vector3D GlobalPosition(VisionObject object) const;
  Vector3D OwnPosition() const;
  /// The own heading in the field frame, from the last fix.
  Vector3D OwnHeading() const;
  Vector3D ServerPosition() const;
  /// A foot as the server shows it, camera frame.
  Vector3D SeenFoot(Body::AgentFoot foot) const;
  /// The matrices of the last fix, for CameraToField and FieldToCamera.
  std::array<RotationMatrix, 6> FixRotations() const;
  /// Seen in the current perception: seen at least once, less than 0.05 s ago.
  bool IsSeen(const BaseObject& object) const;

  // ---- Queries --------------------------------------------------------------------

  /// 0 upright or undecided, 1 to 4 fallen, from the body's acceleration.
  void UpdateFallingState();
  /// Hands out the oldest unread heard message; false (and `out` untouched) when none.
  bool GetNextNewHeardMessage(HearMessage& out);
  /// The cost of this player going for the ball, for the ball-follower election.
  float BallHandlingCost() const;
  /// atan2(own x - x, own y - y) in degrees, plus 90.
  float HorizontalAngleFrom(float x, float y) const;
  /// Quadrant of the own position: 0 (x < 0, y < 0), 1 (x < 0), 2 (y < 0), 3.
  int FieldAreaIAm() const;

  // ---- Data, in the order the model is built ---------------------------------------

  /// Set by Sense while its loop runs; cleared by StopSense (the agent's stop, the
  /// console's quit key) and by Sense when it ends. Every agent loop polls it.
  std::atomic<bool> running{false};
  std::string teamName = "Vendrik";  // set by the player before any thread starts
  ConnectionManager* connection;     // not owned
  /// Called on the perception thread for every frame dropped without a broadcast (empty,
  /// oversized or unparsable), while the link is not reconnecting. Set before Sense
  /// starts. A sync-mode server waits for an answer to every frame it sends, so the
  /// agent answers these too.
  std::function<void()> droppedFrameHandler;
  mutable boost::mutex waitMutex;    // guards senseCount_ and linkFailure_; held by each waiter
  boost::condition_variable_any newSense;

  // Written by the perception thread; the others read them unlocked, through the reads
  // above (plain numbers).
  float currentTime = 0;           // server time of the last perception that advanced, s
  float timeStep = 0;              // the last advance of currentTime, s
  int staleTimes = 0;              // perceptions in a row with a time behind currentTime
  float gameTime = 0;              // game time from the game state, s
  float lastLocalizationTime = 0;  // currentTime of the last fix
  bool visionThisCycle = false;
  int playMode = BEFORE_KICK_OFF;  // a PlayModeType
  int myId = TEAMMATE_1;           // own VisionObject: uniform number + 8, always 9 to 19
  std::map<std::string, PlayModeType> playModeMap;
  std::map<std::string, VisionObject> visionMap;
  AgentBody body;
  // Slots 0 and 1 are the mailbox, guarded by mailboxMutex_ (the hear parser writes,
  // the deciding thread takes); the other entries stay empty.
  std::array<HearMessage, 22> heardMessages;
  int fallState = 0;
  /// The fall state of each recent perception, kept after it is handled; read with its
  /// own lock from any thread.
  FallReadings fallReadings;
  DynamicObject ball;
  std::array<BaseObject, 8> landmarks;                      // indexed like VisionObject 0 to 7
  std::array<PlayerObject, 22> players;                     // team-mates 1-11, opponents 1-11
  std::array<BaseObject*, INVALID_OBJECT> objects{};        // every object by VisionObject
  Vector3D serverPosition = UnknownVector3D;                // "mypos", when the server sends it
  Vector3D seenLeftFoot = UnknownVector3D;                  // camera frame
  Vector3D seenRightFoot = UnknownVector3D;                 // camera frame
#if !VENDRIK_BUILD_A
  // Three past fixes, newest first; nothing fills them yet. Build A blends each fix into
  // the stored position instead and has no history.
  std::array<Vector3D, 3> positionHistory{UnknownVector3D, UnknownVector3D, UnknownVector3D};
#endif
  /// Camera roll, pitch, yaw (0-2) and field roll, pitch, yaw (3-5) of the last fix;
  /// identity before the first.
  std::array<RotationMatrix, 6> rotationMatrices;

 private:
  /// Counts announcements: perceptions, the loop's end and stops. Waiters compare it.
  void Announce();
  /// A restarted loop may face a restarted server whose times are lower: forget the
  /// time stamps, sightings and motion of the last session.
  void RestartClock();
  /// The own position to store for a fix of `landmarkCount` landmarks.
  Vector3D OwnPositionFromFix(const Vector3D& fix, int landmarkCount) const;
  /// Stores a fix with its matrices unless any of it is not finite.
  bool StoreFix(const Vector3D& position, const std::array<RotationMatrix, 6>& matrices);
  void StoreHeardMessage(const HearMessage& heard);
  /// Logs the perception loop's failure and keeps it for LinkFailure.
  void EndWithFailure(const std::string& reason);
  void SetLinkFailure(std::optional<std::string> reason);

  std::uint64_t senseCount_ = 0;  // guarded by waitMutex
  std::optional<std::string> linkFailure_;  // guarded by waitMutex
  boost::mutex mailboxMutex_;     // guards heardMessages[0] and [1]
  std::string lastUnknownPlayMode_;  // perception thread only: log each unknown name once
};
