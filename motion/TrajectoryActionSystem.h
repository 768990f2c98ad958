#pragma once

#include "motion/ActionSystem.h"
#include "motion/ActionTypeBase.h"
#include "runtime/body/NaoBot.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include <boost/thread/mutex.hpp>

class WorldModel;

/// The motion system the robot plays in a match: joint-angle trajectories, one row per
/// control cycle, each joint driven at a speed proportional to the distance between the
/// row's angle (plus the trajectory's bias) and the measured angle. The proportion is a
/// gain in percent that climbs by 2 per cycle after a start and fades by 1 per cycle
/// when a continuous trajectory is stopped. The head's pitch is always servoed towards
/// -45 degrees; the neck's turn is left to whoever sweeps the head.
///
/// The player creates it, registers it with the action manager (which then owns it) and
/// fills its store from trajectory files on the main thread before the agent starts.
/// Threads afterwards:
/// - the action thread, through the action manager: SwitchToNewAction, Act, Stop,
///   IsActing, GetRunningAction;
/// - the deciding thread: CompareState (waiting for a pose), PlayingRequest,
///   FinishedRequest and RefusedRequest (waiting for a trajectory), RowCount, and
///   through the manager Stop, IsActing and GetRunningAction;
/// - a trainer's thread: AddTrj and UpdateTrjFromStream, while the action thread plays.
/// One mutex guards the store, the joint coefficients, the name-to-id map and the type
/// table: a trainer may add a trajectory and bind its name while the action thread
/// plays and the deciding thread looks names up. It is held only for short copies and
/// searches, never while logging or reading a stream. The few fields the other
/// threads read are atomics.
class TrajectoryActionSystem : public ActionSystem {
 public:
  /// One row: a value per NaoBot::Joint, degrees for an angle trajectory and radians per
  /// second for a speed trajectory (kind 1).
  using Situation = std::array<double, NaoBot::JOINT_COUNT>;

  /// One trajectory of the store. Joints 0 and 1 (head, neck) are never set by a
  /// loader and stay 0 in every row and in the bias.
  struct Trajectory {
    std::string name;          // also the action name it is registered under
    std::vector<Situation> rows;
    Situation bias{};          // degrees, added to every row's angle when played
    bool continuous = false;   // true: wraps around and plays until stopped
    int kind = 0;              // 1: rows are joint speeds sent as they are; else angles
  };

  /// A request as the player keeps it: a slot of the type table, the target gain in
  /// percent and the direction of play.
  struct Action {
    int type = -1;
    double gain = 0;
    bool forward = true;
    std::uint64_t number = 0;  // the agent's number for the request; 0 when it has none
  };
  /// Told of every request the system starts playing, or takes over a run of the same
  /// trajectory, with the gain it plays at; on the action thread.
  using PlayObserver = std::function<void(const Action&)>;

  /// A speed factor k for one joint while fromRow <= current row <= toRow.
  struct JointCoefficients {
    std::uint32_t fromRow = 0;
    std::uint32_t toRow = 4294967295u;
    float k = 1.0f;
  };

  /// The joint of each position in a 20-number line of a trajectory file and of a
  /// posture comparison: each right-side joint followed by its left-side twin. Only the
  /// first 20 entries are read.
  static constexpr int IndexToJoint[NaoBot::JOINT_COUNT] = {
      2, 12, 3, 13, 4, 14, 5, 15, 6, 16, 7, 17, 8, 18, 9, 19, 10, 20, 11, 21, 1, 0};
  /// Numbers per line of a trajectory file.
  static constexpr int LINE_LENGTH = 20;
  /// Rows a trajectory file or AddTrj may ask for; anything above is taken as a broken
  /// file rather than an allocation to attempt.
  static constexpr long MAX_ROWS = 100000;
  /// The joints the optimiser's stream sets, in the order of its six numbers per row:
  /// hip pitch, knee and ankle pitch, right before left.
  static constexpr int STREAM_JOINTS[6] = {8, 18, 9, 19, 10, 20};
  /// Characters one number of the optimiser's stream may take; the optimiser writes a
  /// few dozen at most, and this leaves room for any way of writing a number.
  static constexpr std::size_t MAX_NUMBER_TEXT = 256;

  /// An idle player with an empty store, reading measured angles from the world
  /// model's body; the world model must outlive it.
  explicit TrajectoryActionSystem(const WorldModel& worldModel);
  ~TrajectoryActionSystem() override;

  // The action-system interface.
  ActionTypeBase GetRunningAction() const override;
  void SetSystemId(int id) override;
  /// Plays the request at TrajectoryAction::gain as it is now, unnumbered.
  void SwitchToNewAction(ActionTypeBase request) override;
  /// Plays the request at the gain it carries. A request of the running type takes the
  /// run over from its current row; another type waits until the run has ended (a newer
  /// one replaces it); an idle system starts it at once.
  void SwitchToNewRequest(const ActionRequest& request) override;
  bool IsActing() const override;
  void Stop() override;
  void Act() override;
  /// The bindings, under the store's lock.
  bool SetActionType(const char* name, int slot) override;
  int ActionType(const char* name) const override;

  /// Starts a trajectory now, replacing whatever ran; action thread only.
  void StartActing(Action action);

  /// How far a posture is from what request number `request` plays: the largest
  /// |row angle + bias - values[i]| over the 20 joints of IndexToJoint, for the row in
  /// play (after the run has ended, its last row). 9999 until that request plays and has
  /// taken its first row, and for any other request. Any thread.
  float CompareState(const std::array<float, LINE_LENGTH>& values, std::uint64_t request) const;
  /// The number of the request started last (it may have ended since); 0 before any.
  std::uint64_t PlayingRequest() const { return playingRequest_; }
  /// The highest number of a request whose run has ended, or that will never play (it
  /// was refused or replaced while waiting); 0 before any.
  std::uint64_t FinishedRequest() const { return finishedRequest_; }
  /// The number of the request refused last because no trajectory is bound to its type
  /// (it counts as finished too); 0 before any, or when that request had no number.
  std::uint64_t RefusedRequest() const { return refusedRequest_; }
  /// The rows of the trajectory bound to a type-table slot; 0 for a slot bound to none.
  int RowCount(int slot) const;
  /// Installs the observer; main thread, before the agent starts.
  void SetPlayObserver(PlayObserver observer) { playObserver_ = std::move(observer); }
  /// Whether every joint 2 to 21 is within tolerance (degrees) of the given row of the
  /// current trajectory, bias added; false for a row it does not have.
  bool IsInState(unsigned row, float tolerance) const;
  /// The row of `trajectory` nearest to the measured posture, as a continuous
  /// trajectory is started from (bias not taken into account).
  int FindNearestStartLine(const Trajectory& trajectory) const;
  void SetJointCoefs(const std::array<JointCoefficients, NaoBot::JOINT_COUNT>& coefficients);
  /// Joints outside 0 to 21 are refused with a level-2 line.
  void SetJointCoef(int joint, JointCoefficients coefficient);

  // The store. Each operation appends at most one trajectory and registers its name with
  // its position in the store, which is its action id. A name already registered throws
  // the Exception of AddActionName and appends nothing.

  /// Appends the trajectory of a TRJ file; false (and a level-2 line) when the file
  /// cannot be opened or its row count is missing or outside 1 to MAX_ROWS.
  bool LoadTRJFile(const std::string& path);
  /// Appends the one-row continuous trajectory of a JST file; false (and a level-2 line)
  /// when the file cannot be opened or holds no name.
  bool LoadJSTFile(const std::string& path);
  /// Appends rowCount zero rows under the template's name, continuous flag and kind, with
  /// the bias taken from the first row of the trajectory named "Bias"; false (and a
  /// level-2 line) for 0 rows or more than MAX_ROWS.
  bool AddTrj(const Trajectory& trajectory, unsigned rowCount);
  /// Overwrites joints 8, 18, 9, 19, 10 and 20 of every row of the named trajectory with
  /// six numbers per row from the stream. All numbers are read before the store is
  /// touched: when an extraction fails the trajectory is unchanged, a level-2 line is
  /// logged and false is returned (a stream set to throw rethrows its error). A number
  /// longer than MAX_NUMBER_TEXT is not read to its end: a level-2 line, and false. A
  /// number that is not finite or that a float cannot hold leaves it unchanged too, and
  /// throws Exception naming the number and its place.
  bool UpdateTrjFromStream(const std::string& name, std::istream& stream);

  /// A copy of a stored trajectory, for inspection; empty name and no rows for an id the
  /// store does not have.
  Trajectory GetTrajectory(int id) const;
  int TrajectoryCount() const;

 private:
  /// What GetTargetAngles decided for one cycle.
  struct Step {
    bool zeros = false;  // joints 2 to 21 get 0: the run ended or a pending one started
    int trajectory = 0;
    int row = 0;
    double gain = 0;
  };
  /// The parts of a trajectory the play position needs; it never changes once stored.
  struct Shape {
    int rows = 0;
    bool continuous = false;
  };

  /// Advances the play position by one cycle and ramps the gain.
  Step GetTargetAngles();
  /// Called with storeMutex_ held.
  Shape ShapeLocked(int trajectory) const;
  int FindNearestStartLineLocked(const Trajectory& trajectory) const;
  /// The store index a type-table slot is bound to, or -1 when the slot or the index
  /// is not valid. Called with storeMutex_ held.
  int TrajectoryOfSlotLocked(int slot) const;
  /// Appends and registers under storeMutex_; rethrows a duplicate name.
  void AppendLocked(Trajectory trajectory);
  /// The gain a request plays at: its own, or 0 for a gain never set (-1) or not a number.
  static double PlayableGain(double gain);
  /// Marks a request that will never play as finished, so nobody waits for it.
  void Drop(std::uint64_t number);
  /// Drops a request whose type no trajectory is bound to, and says so.
  void Refuse(std::uint64_t number);
  float MeasuredAngle(int joint) const;
  void SendHead();

  // Its body's angles are read unlocked, through its reads, like all world-model data.
  const WorldModel& world_;

  // Action-thread state.
  double runningGain_ = 0;      // target gain in percent of the running request
  bool runningForward_ = true;
  std::uint64_t runningNumber_ = 0;
  Action pendingAction_;        // starts when the running trajectory ends; type -1 none
  bool goZero_ = false;
  double gainNow_ = 0;          // percent, applied this cycle
  int nextRow_ = 0;

  // Written on the action thread (currentRow_ and currentTrajectory_ under storeMutex_),
  // read by the deciding thread; stopRequested_ is also set from there.
  std::atomic<int> runningType_{-1};   // slot of the running request; -1 idle
  std::atomic<bool> stopRequested_{false};
  std::atomic<int> currentRow_{0};
  std::atomic<int> currentTrajectory_{0};
  // What CompareState measures: the request whose run set currentTrajectory_, and whether
  // that run has taken its first row; written under storeMutex_.
  std::uint64_t comparedRequest_ = 0;
  bool rowTaken_ = false;
  std::atomic<std::uint64_t> playingRequest_{0};
  std::atomic<std::uint64_t> finishedRequest_{0};
  std::atomic<std::uint64_t> refusedRequest_{0};
  PlayObserver playObserver_;  // set before the agent starts; called on the action thread

  // Guards trajectories_, jointCoefficients_, and the base's actionIds and typeTable.
  mutable boost::mutex storeMutex_;
  std::vector<Trajectory> trajectories_;
  std::array<JointCoefficients, NaoBot::JOINT_COUNT> jointCoefficients_{};
};
