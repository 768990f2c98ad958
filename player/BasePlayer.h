#pragma once

#include "motion/ActionTypeBase.h"
#include "motion/StateBasedActionSystem.h"
#include "motion/TrajectoryActionSystem.h"
#include "player/AuralMessage.h"
#include "player/Formations.h"
#include "player/PlayerTypeInfo.h"
#include "player/TrainerControl.h"
#include "rcssnet/SocketStream.h"
#include "runtime/agent/BaseAgent.h"
#include "runtime/geometry/VectorTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

/// The player layer of the agent: what every player needs before it can decide. It
/// creates the state-based and the trajectory motion systems and registers them with
/// the action manager (system ids 0 and 1), loads the motion files of the two list
/// files, binds the action names the skills request to their type numbers, reads the
/// formations, fills the team-message table and reads "options.cfg". Think dispatches
/// on the run mode; in play it calls Play, which the concrete player implements.
///
/// Threads: constructed on the main thread before any agent thread runs, so
/// construction and the loaders take no locks. Think, Play and the skills run on the
/// deciding (main) thread. AddAction and UpdateAction run on a trainer's thread while
/// the action thread plays; the trajectory system's lock keeps them apart.
class BasePlayer : public BaseAgent {
 public:
  /// The trajectory action types: the slots of the trajectory system that the
  /// constructor binds, by the action-name table:
  ///   0 Walk, 1 TurnRight, 2 UTurnRight, 3 SideRight, 4 KickLeft, 5 KickRight,
  ///   6 KickSideRight, 7 KickSideLeft, 8 StandBack, 9 StandFront, 10 Zero, 11 Idle,
  ///   12 Bias, 13 Straight, 14 Cross, 15 FallRight, 16 FallLeft, 17 KickStart,
  /// and 18 for the trajectory added at run time by AddAction.
  enum TBActionType : int {};

  /// Builds the player from the files in the working directory. Errors the motion
  /// loaders raise (a name loaded twice, an unknown posture) pass through.
  BasePlayer();
  /// Empties the aural table; the motion systems belong to the action manager.
  ~BasePlayer() override;

  /// The name sent in the init message and matched against seen players.
  void SetTeamName(const std::string& teamName);
  void SetRuningMode(BaseAgent::RuningMode mode);

  /// One decision per perception, by the run mode; any mode other than the three tests
  /// plays.
  void Think() override;
  /// The per-cycle decision of the concrete player.
  virtual void Play() = 0;

  /// Loads every motion file a list file names, one name per line, taken as it stands
  /// (nothing trimmed, no comments), relative to the working directory.
  void LoadFilesFromList(const std::string& listFile);
  /// Loads one motion file into the system its extension (the text after the last ".",
  /// case-sensitive) selects: "trj" and "jst" the trajectory system, "act", "st" and
  /// "trans" the state-based one. Another extension is logged and skipped. Nothing is
  /// bound to a type number here.
  void LoadActionFile(const std::string& fileName);
  /// Reads "sync-mode" (boolean) from the player option file. A missing file leaves
  /// sync mode off silently; a bad one says why on standard error and leaves it off.
  void LoadConfigFile(const std::string& fileName);

  /// Appends `trajectory`'s name with `rowCount` zero rows to the trajectory system and
  /// binds it to type 18. Throws Exception when the name does not end up on type 18
  /// (fewer than 18 trajectories loaded, or rows refused). A name already loaded
  /// throws the loader's error.
  void AddAction(TrajectoryActionSystem::Trajectory& trajectory, unsigned rowCount);
  /// Refills the named trajectory from the stream; false, with the trajectory
  /// unchanged, when it has no such trajectory or the stream runs short. A stream set
  /// to throw passes its error on; a number that is not finite or that a float cannot
  /// hold throws Exception, the trajectory unchanged.
  bool UpdateAction(const std::string& name, rcss::net::ISocketStream& stream);

  /// Says one team message for each key of `kind` in the aural table: the key followed
  /// by `value` as the cost text (FollowerCostText). Deciding thread.
  void SaySymbol(AuralMessage kind, float value);

  // ---- Skills (deciding thread) -----------------------------------------------------

  /// Starts a trajectory as a pose and waits until the body is within `tolerance`
  /// degrees of it.
  bool GotoState(ActionTypeBase action, float tolerance);
  /// Plays one trajectory at `gain` percent, with the poses it needs before and after;
  /// `wait` waits for its end. A type bound to no trajectory is given up after the pose
  /// before it, with no pose after.
  void RunTrajectoryOnce(TBActionType type, float gain, bool wait);
  /// Gets up once a fall counts, and again while the robot still lies after it, up to
  /// three get-ups in all.
  void GetUpIfNeeded();
  /// One step of the head sweep: speed, centre angle and half range, degrees.
  void Turnhead(float speed, float centre, float halfRange);
  /// The own strategic position for the current ball position.
  Vector2D StrategicPosition();
  /// The own home position in the current formation.
  Vector2D Home() const;
  /// The own player type in the current formation.
  PlayerT Role() const;
  bool TurnToAngle(float angle);
  float WhatAngleToTurnToPos(const Vector3D& position);
  VisionObject FindFirstObstacle(const Vector2D& from, const Vector2D& to, float width) const;
  /// The distance to `object` and the direction that passes it at `radius` metres;
  /// unknown for INVALID_OBJECT or any other number that names no object.
  PolarVector2D FindLocalSafePointTo(VisionObject object, float radius);

 protected:
  /// The own index in the formations: myId - 9 for a team-mate number, else myId - 20.
  int OwnIndex() const;

  TrainerControl trainerControl;      // used by nothing in play
  int lastPlayMode;                   // a PlayModeType; the strategy's memory
  Formations formations;
  std::map<std::string, AuralMessage> auralMessages;  // team-message key -> kind
  // Owned by the action manager once registered; they live as long as the agent.
  StateBasedActionSystem* stateBasedSystem = nullptr;
  TrajectoryActionSystem* trajectorySystem = nullptr;
  // The head sweep's direction: 0 towards positive pan angles, 1 back; deciding thread.
  int direction = 0;

 private:
  enum class WaitResult { DONE, STOPPED, EXPIRED };
  /// Counts perceptions from its construction on.
  class PerceptionBound {
   public:
    PerceptionBound(const WorldModel& world, std::uint64_t perceptions);
    bool Expired() const;

   private:
    const WorldModel& world_;
    std::uint64_t mark_;
    std::uint64_t perceptions_;
  };
  /// Waits one perception at a time until `done`, the agent stops or `bound`
  /// perceptions have passed.
  template <class Done>
  WaitResult WaitPerceptions(std::uint64_t bound, Done done);
  std::array<float, TrajectoryActionSystem::LINE_LENGTH> PoseAngles() const;
  /// Waits, within a bound, until the torso has turned slower than a few degrees a
  /// second for some perceptions running.
  void WaitUntilSteady();
  /// Whether the last few perceptions all read the body fallen.
  bool StillLying() const;
  /// Turns the head's pan to the middle, within a bound, and stops it there.
  void CentreHead();
  /// One get-up if the fall counts; whether it played one (and the agent still runs).
  bool GetUpOnce();
  /// GetUpIfNeeded's get-up once the fall counts: `fall` is the fall state read most.
  void StandUpFrom(int fall);
  bool RequestStarted(std::uint64_t request) const;
  bool RequestEnded(std::uint64_t request) const;
  /// Whether the trajectory system refused the request: no trajectory is bound to its
  /// type, so it never plays.
  bool RequestRefused(std::uint64_t request) const;

  // Fall readings before this mark belong to a fall already got up from. Deciding thread.
  std::uint64_t fallMark_ = 0;
};
