#include "player/Player.h"
#include "runtime/body/NaoBot.h"

#include "support/FakeServer.h"
#include "support/InDirectory.h"
#include "support/JointPlant.h"
#include "support/LogCapture.h"
#include "support/MustReturn.h"
#include "support/PlayerFiles.h"
#include "support/PlayerOnPlant.h"
#include "support/ProcessRunner.h"
#include "support/SpiedPlayer.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The blocking skills run against the joint plant: the player's threads run, the test's
// thread is the deciding thread, and every request the trajectory player takes is
// recorded with the gain it plays at.

namespace {

const std::string kRunDirectory = std::string(VENDRIK_SOURCE_DIR) + "/run";

// Trajectory types of the action-name table.
constexpr int WALK = 0;
constexpr int KICK_RIGHT = 5;
constexpr int STAND_BACK = 8;
constexpr int IDLE = 11;
constexpr int CROSS = 14;
constexpr int ADDED = 18;

// One player on its own joint plant, as SkillsOnPlant below, for tables whose every
// case needs a fresh robot. The plant answers each "(syn)" at once; it sends two
// perceptions at the start, since the init message answers the first without a "(syn)".
struct Rig {
  JointPlant plant;    // outlives the server, whose thread plays it
  FakeServer server;
  std::unique_ptr<SpiedPlayer> player;

  ~Rig() { player.reset(); }  // joins the player's threads before the server goes
  /// `timed`: one perception every 20 ms, as the real server, instead of one per "(syn)".
  void Start(const std::string& directory = kRunDirectory, bool timed = false) {
    {
      InDirectory in(directory);
      player = std::make_unique<SpiedPlayer>();
    }
    player->Connect(rcss::net::Addr(server.Port(), FakeServer::Host()));
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(server.Play(timed ? plant.Script(true) : SyncScript()));
    player->Initialize(false);
  }
  FakeServer::Script SyncScript() {
    FakeServer::Script script = plant.Script();
    script.pileUpAtStart = 2;
    return script;
  }
};

// Whether a played entry is a get-up: in the tests below the plant then stands the robot
// up, since the skill tries again while it still lies.
bool IsGetUp(const std::string& entry) { return entry == "8@15" || entry == "9@15"; }

// A copy of the shipped run directory with one file replaced.
class RunDirectoryWith {
 public:
  RunDirectoryWith(const std::string& relativePath, const std::string& content) {
    std::filesystem::copy(kRunDirectory, dir_.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    dir_.Write(relativePath, content);
  }
  const std::string& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
};

// A player on the joint plant, its threads running, the test's thread deciding.
class SkillsOnPlant : public PlayerOnPlant {};

TEST_F(SkillsOnPlant, AKickTakesItsPosesAroundItAndEachPlaysAtItsGain) {
  Start();
  LogCapture log({10});
  MustReturn([this] { player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(KICK_RIGHT), 100, true); });
  EXPECT_EQ((Played{"11@10", "5@100", "11@10"}), player->TakePlayed());
  const auto lines = log.Lines();
  const auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at("I'm going to do 5"), at("action started "));
  EXPECT_LT(at("action started "), at("action finished "));
  EXPECT_LT(at("action finished "), static_cast<long>(lines.size()));
}

TEST_F(SkillsOnPlant, ARobotThatFellOnTheWayToTheKicksPoseDoesNotKick) {
  plant.SetAcc(0, 9.5, 0.5);  // on the back
  Start();
  LogCapture log({10});
  MustReturn([this] { player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(KICK_RIGHT), 100, true); });
  EXPECT_EQ((Played{"11@10"}), player->TakePlayed());
  EXPECT_TRUE(log.Contains("RunTrajectoryOnce: fallen, no kick 5"));
}

TEST_F(SkillsOnPlant, AnUnreachablePoseIsGivenUpAfter150PerceptionsAndTheRobotStillStandsUp) {
  plant.SetLimits(2, -10, 10);  // the right shoulder cannot reach the cross pose
  plant.SetAcc(9.5, 0, 0);      // fallen: state 4
  Start();
  player->SetOnPlay([this](const std::string& entry) {
    if (IsGetUp(entry)) plant.SetAcc(0, 0, 9.81);
  });
  LogCapture log({2});
  MustReturn([this] { player->GetUpIfNeeded(); });
  player->SetOnPlay(nullptr);
  EXPECT_EQ((Played{"14@50", "11@10", "9@15", "11@10"}), player->TakePlayed());
  EXPECT_TRUE(log.Contains("GotoState: gave up on type 14"));
}

TEST_F(SkillsOnPlant, AServerThatClosesDuringAPoseEndsTheSkill) {
  plant.SetLimits(2, -10, 10);
  Start();
  MustReturn([this] {
    std::thread closer([this] {
      EXPECT_TRUE(player->WaitForPlayed(std::to_string(CROSS) + "@50"));
      server.Close();
    });
    TrajectoryAction::gain = 50;
    EXPECT_FALSE(player->GotoState(ActionTypeBase(CROSS, TrajectoryAction::TRAJ_SYSTEM_ID), 5));
    closer.join();
  });
}

// ---- Order and gains of the poses around a trajectory ------------------------------------

std::string Type(int type) { return std::to_string(type); }

TEST(RunTrajectoryOnce, TakesThePosesItsTypeNeedsEachAtItsOwnGain) {
  // Zero within a degree of Idle: a pose reached at once must still be played.
  const RunDirectoryWith zeroNearIdle("Actions/data/Zero.jst",
                                      "Zero\n-89 -89 -11 11 1 1 1 1 1 1 1 1 24 24 -49 -49 24 24 1 1\n");
  // No KickRight: the trajectories stop before it, so its type lies beyond every bound
  // one and the trajectory system refuses it (a type merely left unbound inside the
  // table would play the first trajectory loaded). Idle goes with it.
  const RunDirectoryWith noKickRight("Actions/data/trajectory_datafiles.list",
                                     "Actions/data/Walk.trj\nActions/data/TurnRight.trj\nActions/data/UTurnRight.trj\n"
                                     "Actions/data/SideRight.trj\nActions/data/KickLeft.trj\n");
  const struct {
    const char* name;
    std::string directory;
    int type;
    float gain;
    bool wait;
    Played played;
    long poses;     // "going to state" requests
    bool refused;   // given up: nothing started, finished or posed after
  } cases[] = {
      {"a kick: Idle around it", kRunDirectory, KICK_RIGHT, 100, true, {"11@10", "5@100", "11@10"}, 2, false},
      {"standing up from the back: Straight before, Zero and Idle after", kRunDirectory, STAND_BACK, 15, true,
       {"13@10", "8@15", "10@10", "11@10"}, 3, false},
      {"the same with Zero close to Idle", zeroNearIdle.Path(), STAND_BACK, 15, true,
       {"13@10", "8@15", "10@10", "11@10"}, 3, false},
      {"a walk: no poses", kRunDirectory, WALK, 45, false, {"0@45"}, 0, false},
      {"a kick with no trajectory: only the pose before it is tried", noKickRight.Path(), KICK_RIGHT, 100, true, {},
       1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Start(c.directory);
    LogCapture log({2, 10});
    MustReturn([&] { rig.player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(c.type), c.gain, c.wait); });
    EXPECT_EQ(c.played, rig.player->TakePlayed());
    const auto lines = log.Lines();
    EXPECT_EQ(c.poses, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("going to state : ", 0) == 0;
              }));
    EXPECT_TRUE(log.Contains("I'm going to do " + Type(c.type)));
    EXPECT_EQ(!c.refused, log.Contains("action started "));
    EXPECT_EQ(c.wait && !c.refused, log.Contains("action finished "));
    EXPECT_EQ(c.refused, log.Contains("RunTrajectoryOnce: gave up on type " + Type(c.type))) << log.Text();
    // Without Idle the pose before the refused kick is given up too.
    if (!c.refused) {
      EXPECT_FALSE(log.Contains("gave up")) << log.Text();
    }
  }
}

TEST(RunTrajectoryOnce, AKickStartsAndTheSkillEndsOnlyOnceTheBodyIsSteady) {
  // From the start of the pose before the kick, or of the pose after it, the gyro reads a
  // body rocking at 30 degrees a second for `rocking` perceptions.
  const struct {
    const char* name;
    bool beforeKick;
    std::uint64_t rocking;
    std::uint64_t atLeast;  // perceptions from that pose to the kick, or to the skill's end
  } cases[] = {
      // The fifth steady perception comes 64 after the first rocking one; a loaded machine
      // may start the kick in that very cycle.
      {"rocking before the kick: the kick waits", true, 60, 64},
      {"rocking after it: the skill returns once steady", false, 60, 64},
      {"rocking for ever: the kick still comes, after the bound", true, 1000000, 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    std::atomic<std::uint64_t> poseAt{0}, kickAt{0};
    std::atomic<int> poses{0};
    rig.plant.SetRule([&](JointPlant::State& s) {
      const std::uint64_t from = poseAt.load();
      const bool rocks = from > 0 && s.cycle >= from && s.cycle < from + c.rocking;
      s.gyr = {rocks ? 30.0 : 0.0, 0, 0};
    });
    rig.Start();
    rig.player->SetOnPlay([&](const std::string& entry) {
      if (entry == Type(KICK_RIGHT) + "@100") kickAt = rig.plant.Cycles();
      if (entry != Type(IDLE) + "@10") return;
      // The first Idle is the pose before the kick, the second the one after it.
      if (++poses == (c.beforeKick ? 1 : 2)) poseAt = rig.plant.Cycles();
    });
    MustReturn([&] { rig.player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(KICK_RIGHT), 100, true); });
    const std::uint64_t returnedAt = rig.plant.Cycles();
    rig.player->SetOnPlay(nullptr);
    ASSERT_GT(poseAt.load(), 0u);
    ASSERT_GT(kickAt.load(), 0u);
    EXPECT_GE((c.beforeKick ? kickAt.load() : returnedAt) - poseAt.load(), c.atLeast);
    EXPECT_EQ((Played{"11@10", "5@100", "11@10"}), rig.player->TakePlayed());
  }
}

TEST(RunTrajectoryOnce, AOneRowTrajectoryIsSeenToStartAndEnd) {
  Rig rig;
  rig.Start();
  TrajectoryActionSystem::Trajectory blink;
  blink.name = "Blink";
  rig.player->AddAction(blink, 1);
  LogCapture log({2, 10});
  MustReturn([&] { rig.player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(ADDED), 100, true); });
  EXPECT_EQ((Played{"18@100"}), rig.player->TakePlayed());
  EXPECT_TRUE(log.Contains("action finished "));
  EXPECT_FALSE(log.Contains("gave up"));
}

// ---- Getting up ------------------------------------------------------------------------

TEST(GetUpIfNeeded, StandsUpByTheFallStateReadAfterTheCrossPose) {
  struct Acc {
    double x, y;
  };
  const Acc upright{0, 0}, onFront{0, -9.5}, onBack{0, 9.5}, onRightSide{-9.5, 0}, onLeftSide{9.5, 0};
  const struct {
    const char* name;
    Acc fall;
    Acc afterCross;  // what the robot lies on once the cross pose plays
    Played played;
  } cases[] = {
      {"upright: nothing", upright, upright, {}},
      {"fall state 1: from the back", onBack, onBack, {"13@10", "8@15", "10@10", "11@10"}},
      {"fall state 2: from the front, no cross", onFront, onFront, {"11@10", "9@15", "11@10"}},
      {"fall state 3, then 2", onRightSide, onFront, {"14@50", "11@10", "9@15", "11@10"}},
      {"fall state 4, then 1", onLeftSide, onBack, {"14@50", "13@10", "8@15", "10@10", "11@10"}},
      {"fall state 4 throughout: from the front", onLeftSide, onLeftSide, {"14@50", "11@10", "9@15", "11@10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.plant.SetAcc(c.fall.x, c.fall.y, 0.5);
    rig.Start();
    rig.player->SetOnPlay([&rig, &c](const std::string& entry) {
      if (entry == Type(CROSS) + "@50") rig.plant.SetAcc(c.afterCross.x, c.afterCross.y, 0.5);
      if (IsGetUp(entry)) rig.plant.SetAcc(0, 0, 9.81);
    });
    // The fall state is read from a perception of the fallen robot.
    const std::uint64_t seen = rig.plant.Cycles() + 2;
    while (rig.plant.Cycles() < seen) rig.player->WM().WaitForNewSense();
    LogCapture log({2});
    MustReturn([&] { rig.player->GetUpIfNeeded(); });
    EXPECT_EQ(c.played, rig.player->TakePlayed());
    EXPECT_FALSE(log.Contains("gave up"));
    rig.player->SetOnPlay(nullptr);
  }
}

TEST(GetUpIfNeeded, AJoltOfAFewPerceptionsIsNoFall) {
  // A knock, or the landing after the server put the robot down, reads as fallen for a
  // perception or two; a get-up started then throws a standing robot down.
  const struct {
    const char* name;
    std::uint64_t fallenFor;  // perceptions the accelerometer reads as lying on the front
    Played played;
  } cases[] = {
      {"one perception: no get-up", 1, {}},
      {"three perceptions: no get-up", 3, {}},
      {"lying on: the get-up from the front", 1000000, {"11@10", "9@15", "11@10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Upright, then lying from a set perception on for `fallenFor` perceptions. Perceptions
    // on their way may delay the jolt but never lengthen it. Declared before the rig, whose
    // threads use them until it goes.
    std::atomic<std::uint64_t> from{0};
    std::atomic<bool> stood{false};
    Rig rig;
    rig.plant.SetRule([&](JointPlant::State& s) {
      const std::uint64_t start = from.load();
      const bool fallen = start > 0 && s.cycle >= start && s.cycle - start < c.fallenFor && !stood;
      s.acc = fallen ? std::array<double, 3>{0, -9.5, 0.5} : std::array<double, 3>{0, 0, 9.81};
    });
    rig.Start();
    rig.player->SetOnPlay([&stood](const std::string& entry) {
      if (IsGetUp(entry)) stood = true;
    });
    from = rig.plant.Cycles() + 5;
    // The skill runs once a perception, as the play calls it, until the first get-up, or
    // 30 perceptions after a jolt (the plant may run ahead of a slowed deciding thread, so
    // a lasting fall is given many more).
    Played played;
    const bool lasting = c.fallenFor > 100;
    const std::uint64_t until = from.load() + 30;
    for (int decision = 0; played.empty() && (lasting ? decision < 2000 : rig.plant.Cycles() < until);
         ++decision) {
      rig.player->WM().WaitForNewSense();
      MustReturn([&] { rig.player->GetUpIfNeeded(); });
      played = rig.player->TakePlayed();
    }
    EXPECT_EQ(c.played, played);
  }
}

TEST(GetUpIfNeeded, ALyingRobotThatReadsFallenOnlyNowAndThenGetsUpByWhatItReadMost) {
  // A robot on its back whose legs still move reads fallen in every third or fourth
  // perception and upright in between: it must still get up, and from the back, though
  // the reading just before the get-up may be upright. Readings as rare as a step's jolts
  // are no fall. The plant runs ahead of the deciding thread: what it misses still counts.
  const struct {
    const char* name;
    std::uint64_t every;  // one perception in this many reads as lying on the back
    Played played;
  } cases[] = {
      {"every 4th: from the back", 4, {"13@10", "8@15", "10@10", "11@10"}},
      {"every 3rd: from the back", 3, {"13@10", "8@15", "10@10", "11@10"}},
      {"every 16th, as a step's jolt: no get-up", 16, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stood{false};  // before the rig, whose threads use it until it goes
    Rig rig;
    rig.plant.SetRule([&](JointPlant::State& s) {
      // Upright by the fall rule in between: the torso's z reads 0.5 but y stays below 8.
      s.acc = s.cycle % c.every == 0 && !stood ? std::array<double, 3>{0, 9.5, 0.5} : std::array<double, 3>{0, 5, 0.5};
    });
    rig.Start();
    rig.player->SetOnPlay([&stood](const std::string& entry) {
      if (IsGetUp(entry)) stood = true;
    });
    // As the play calls it, until the first get-up or 100 calls, each after a new
    // perception. Bounded by the calls, not by the plant's cycles: a deciding thread
    // starved on a loaded machine may make only a few calls while the plant runs 200
    // cycles, and any call after the first twenty perceptions must count the fall.
    Played played;
    for (int decision = 0; played.empty() && decision < 100; ++decision) {
      rig.player->WM().WaitForNewSense();
      MustReturn([&] { rig.player->GetUpIfNeeded(); });
      played = rig.player->TakePlayed();
    }
    EXPECT_EQ(c.played, played);
  }
}

TEST(GetUpIfNeeded, ARobotStillLyingAfterAGetUpTriesAgainUpToThreeTimes) {
  // Back in the play, the skills would walk the legs of a robot that still lies. A try
  // that leaves it lying takes no stance after it: the next try's own pose follows.
  const Played lying{"11@10", "9@15"};
  const Played stood{"11@10", "9@15", "11@10"};
  const struct {
    const char* name;
    int standsAtTry;  // the get-up that stands the robot up; 0 for none
    int gotUp;        // get-ups played
  } cases[] = {
      {"stands at the first", 1, 1},
      {"stands at the second", 2, 2},
      {"never stands: three and back to the play", 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> tries{0};  // before the rig, whose threads use it until it goes
    Rig rig;
    rig.plant.SetAcc(0, -9.5, 0.5);  // on the front
    rig.Start();
    rig.player->SetOnPlay([&](const std::string& entry) {
      if (IsGetUp(entry) && ++tries == c.standsAtTry) rig.plant.SetAcc(0, 0, 9.81);
    });
    const std::uint64_t seen = rig.plant.Cycles() + 2;
    while (rig.plant.Cycles() < seen) rig.player->WM().WaitForNewSense();
    MustReturn([&] { rig.player->GetUpIfNeeded(); });
    rig.player->SetOnPlay(nullptr);
    Played expected;
    for (int n = 1; n <= c.gotUp; ++n) {
      const Played& tried = n == c.standsAtTry ? stood : lying;
      expected.insert(expected.end(), tried.begin(), tried.end());
    }
    EXPECT_EQ(expected, rig.player->TakePlayed());
  }
}

TEST(GetUpIfNeeded, AGetUpFromTheBackThatRocksBackIsGivenUpAndTriedAgainAtOnce) {
  // The first StandBack sits the body up and leans it forward, then it lies on its back
  // again; the second stands it up. Declared before the rig, whose threads use them.
  std::atomic<int> tries{0};
  std::atomic<std::uint64_t> leanedAt{0};
  Rig rig;
  rig.plant.SetRule([&](JointPlant::State& s) {
    const std::uint64_t at = leanedAt.load();
    if (tries == 0 || (tries == 1 && s.cycle >= at + 10)) {
      s.acc = {0, 9.5, 0.5};  // on the back
    } else if (tries == 1) {
      s.acc = {0, -7.5, 6.3};  // sat up, leaning 40 degrees forward of upright
    } else {
      s.acc = {0, 0, 9.81};
    }
  });
  rig.Start();
  rig.player->SetOnPlay([&](const std::string& entry) {
    if (entry != std::to_string(STAND_BACK) + "@15") return;
    leanedAt = rig.plant.Cycles();
    ++tries;
  });
  LogCapture log({10});
  const std::uint64_t seen = rig.plant.Cycles() + 2;
  while (rig.plant.Cycles() < seen) rig.player->WM().WaitForNewSense();
  MustReturn([&] { rig.player->GetUpIfNeeded(); });
  rig.player->SetOnPlay(nullptr);
  // Without the watch the first try plays on and takes Zero and Idle lying.
  EXPECT_EQ((Played{"13@10", "8@15", "13@10", "8@15", "10@10", "11@10"}), rig.player->TakePlayed());
  EXPECT_TRUE(log.Contains("RunTrajectoryOnce: rocked back onto the back, given up"));
}

TEST(GetUpIfNeeded, AGetUpFromTheBackThatEndsOnTheFrontGoesOnToTheGetUpFromTheFront) {
  // The body tips too far and lies on its front once StandBack has played: Zero and Idle
  // after it would only be played lying. Declared before the rig, whose threads use it.
  std::atomic<int> played{0};  // get-ups begun
  Rig rig;
  rig.plant.SetRule([&](JointPlant::State& s) {
    if (played == 0) {
      s.acc = {0, 9.5, 0.5};  // on the back
    } else if (played == 1) {
      s.acc = {0, -9.5, 0.5};  // on the front
    } else {
      s.acc = {0, 0, 9.81};
    }
  });
  rig.Start();
  rig.player->SetOnPlay([&](const std::string& entry) {
    if (IsGetUp(entry)) ++played;
  });
  LogCapture log({10});
  const std::uint64_t seen = rig.plant.Cycles() + 2;
  while (rig.plant.Cycles() < seen) rig.player->WM().WaitForNewSense();
  MustReturn([&] { rig.player->GetUpIfNeeded(); });
  rig.player->SetOnPlay(nullptr);
  EXPECT_EQ((Played{"13@10", "8@15", "11@10", "9@15", "11@10"}), rig.player->TakePlayed());
  EXPECT_TRUE(log.Contains("RunTrajectoryOnce: still lying after " + Type(STAND_BACK)));
}

TEST(GetUpIfNeeded, BringsTheHeadToTheMiddleAndStopsItBeforeGettingUp) {
  // The head sweep's last speed holds while the skill blocks: the head may lie at its stop.
  for (const double pan : {120.0, -120.0, 3.0}) {
    SCOPED_TRACE(pan);
    Rig rig;
    rig.plant.SetAngle(NaoBot::NAO_NECK_TORSO, pan);
    rig.plant.SetAcc(0, -9.5, 0.5);  // on the front
    // The pan nearest the middle before the get-up, as the plant moved it cycle by cycle.
    // Where the head ends is the deciding thread's timing: one that misses perceptions
    // sees the head past the middle late and stops it there, on a busy machine far past.
    std::atomic<bool> gettingUp{false};
    std::atomic<double> nearestMiddle{1000};
    rig.plant.SetRule([&](JointPlant::State& state) {
      const double off = std::fabs(state.angleDeg[NaoBot::NAO_NECK_TORSO]);
      if (!gettingUp.load() && off < nearestMiddle.load()) nearestMiddle = off;
    });
    // Lock-step with the plant: at a wall-clock pace a slowed player reads perceptions the
    // plant made long before, and the bound of 50 ends the centring early.
    rig.Start(kRunDirectory);
    rig.player->SetOnPlay([&](const std::string& entry) {
      gettingUp = true;
      if (IsGetUp(entry)) rig.plant.SetAcc(0, 0, 9.81);
    });
    const std::uint64_t seen = rig.plant.Cycles() + 2;
    while (rig.plant.Cycles() < seen) rig.player->WM().WaitForNewSense();
    MustReturn([&] { rig.player->GetUpIfNeeded(); });
    rig.player->SetOnPlay(nullptr);
    EXPECT_EQ((Played{"11@10", "9@15", "11@10"}), rig.player->TakePlayed());
    // It reached the middle, within the 5 degrees it aims at and one perception's turn
    // at the centring's speed there.
    constexpr double NEAR_MIDDLE_DEG = 10;
    EXPECT_LE(nearestMiddle.load(), NEAR_MIDDLE_DEG);
    // And stopped, however long the get-up takes.
    EXPECT_EQ(0.0, rig.plant.Snapshot().velocity[NaoBot::NAO_NECK_TORSO]);
  }
}

// ---- The head sweep ---------------------------------------------------------------------

TEST(Turnhead, SweepsBetweenTheNearerOfItsLimitsStoppingOnceAtEachEnd) {
  const struct {
    const char* name;
    float speed, centre, halfRange;
    std::vector<std::pair<float, const char*>> steps;  // pan angle, velocity sent
  } cases[] = {
      {"the full sweep", 4, 0, 115,
       {{0, "4"}, {115, "4"}, {115.5f, "0"}, {100, "-4"}, {-115, "-4"}, {-116, "0"}, {-100, "4"}}},
      {"centred at 30, 20 either side", 4, 30, 20, {{45, "4"}, {51, "0"}, {20, "-4"}, {9, "0"}, {9, "4"}}},
      {"a negative speed sweeps the same", -4, 0, 115, {{0, "4"}, {116, "0"}, {0, "-4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InDirectory in(kRunDirectory);
    SpiedPlayer p;
    double time = 10;
    for (const auto& [pan, sent] : c.steps) {
      SCOPED_TRACE(pan);
      std::ostringstream hj;
      time += 0.02;  // a time that does not advance would drop the joint angle
      hj << "(time (now " << time << "))(HJ (n hj1) (ax " << pan << "))";
      p.WM().HandlePerception(hj.str());
      p.Turnhead(c.speed, c.centre, c.halfRange);
      EXPECT_EQ(std::string("(he1 ") + sent + ")", p.TakeCommands());
    }
  }
}

// ---- The own index and the formation -------------------------------------------------

TEST(OwnIndex, CountsTeamMatesFromZeroAndHasNoFormationBeyondSix) {
  InDirectory in(kRunDirectory);
  for (const int unum : {1, 6}) {
    SCOPED_TRACE(unum);
    SpiedPlayer p;
    p.WM().HandlePerception("(GS (unum " + std::to_string(unum) + ") (team left))");
    ASSERT_EQ(TEAMMATE_1 + unum - 1, p.WM().myId);
    const FormationTypeInfo formation = p.formations.getFormationTypeInfo(static_cast<FormationT>(0));
    const Vector2D home = formation.getPosHome(unum - 1);
    EXPECT_EQ(home.x, p.Home().x);
    EXPECT_EQ(home.y, p.Home().y);
    EXPECT_EQ(p.formations.getPlayerType(unum - 1, static_cast<FormationT>(0)), p.Role());
    EXPECT_TRUE(std::isfinite(p.StrategicPosition().x));
  }
  SpiedPlayer p;
  p.WM().HandlePerception("(GS (unum 7) (team left))");
  ASSERT_EQ(15, p.WM().myId);
  EXPECT_TRUE(IsUnknown(p.Home().x) && IsUnknown(p.Home().y));
  EXPECT_TRUE(IsUnknown(p.StrategicPosition().x) && IsUnknown(p.StrategicPosition().y));
  EXPECT_EQ(static_cast<PlayerT>(0), p.Role());
}

// Type 8 follows the ball one for one, x within -9 and 9; the records numbered like the
// players bound x each otherwise. The bound a player takes is record 2's for index 2.
const char* const kBoundsByIndex =
    "2\n"
    "-8 -6 -4 -3 -2 -1\n"
    "0 1 2 -1 -2 3\n"
    "8 8 8 8 8 8\n"
    "0 0 0 0 0 0 0 0 1\n"
    "0 0 0 0 0 0 0 0 1\n"
    "0 0 0 0 0 0 0 0 0\n"
    "-9 -9 -9 -9 -9 -9 -9 -9 -9\n"
    "-7 -5 -1 0 1 2 9 9 9\n";

TEST(StrategicPosition, FollowsTheBallWithinTheBoundOfTheRecordNumberedLikeThePlayer) {
  const struct {
    const char* name;
    Vector3D ball;
    Vector2D expected;
  } cases[] = {
      {"ball at the centre: the home of index 2", {0, 0, 0.04f}, {-4, 2}},
      {"ball far ahead: record 2's bound, not type 8's", {6, 0, 0.04f}, {-1, 2}},
      {"ball far aside: y within 4.5 m", {0, 5, 0.04f}, {-4, 4.5f}},
      {"ball never seen: as at the centre", UnknownVector3D, {-4, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayer p("Kestrelvane-Vendrik", kBoundsByIndex);
    ASSERT_TRUE(p.Feed("(GS (unum 3) (team left))"));
    p.WM().ball.globalPosition = c.ball;
    const Vector2D at = p.StrategicPosition();
    EXPECT_FLOAT_EQ(c.expected.x, at.x);
    EXPECT_FLOAT_EQ(c.expected.y, at.y);
  }
}

// ---- Helpers without a caller -------------------------------------------------------------

TEST(FindLocalSafePointTo, PassesAnObjectAtTheRadiusAndKnowsNoneForANumberThatNamesNone) {
  const struct {
    const char* name;
    VisionObject object;
    float distance, angle;  // unknown markers: no answer
  } cases[] = {
      // 2.83 m off at 45 degrees; passed at 1 m, the direction turns by asin(1 / 2.83).
      {"the ball", BALL, 2.828427f, 24.295188f},
      {"INVALID_OBJECT", INVALID_OBJECT, UnknownFloat, UnknownFloat},
  };
  InDirectory in(kRunDirectory);
  SpiedPlayer p;
  p.WM().players[0].globalPosition = Vector3D(0, 0, 0.5f);  // the own object
  p.WM().ball.globalPosition = Vector3D(2, 2, 0.04f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PolarVector2D point = p.FindLocalSafePointTo(c.object, 1);
    if (IsUnknown(c.distance)) {
      EXPECT_TRUE(IsUnknown(point.distance) && IsUnknown(point.angle)) << point.distance << " " << point.angle;
    } else {
      EXPECT_NEAR(c.distance, point.distance, 1e-4);
      EXPECT_NEAR(c.angle, point.angle, 1e-3);
    }
  }
}

// ---- Dribbling into a kick, closing servers, restarts -------------------------------------

TEST(DribleTo, KicksAScriptedBallAtTheFeetWithTheFootOnItsSideAndReturns) {
  // The left foot for a ball left of straight ahead, the right one from straight ahead on.
  const struct {
    float ballBearingDeg;
    const char* kick;
  } cases[] = {{3, "4@100"}, {0, "5@100"}, {-3, "5@100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ballBearingDeg);
    Rig rig;
    rig.plant.SetVisionEvery(1);
    // At the feet, as a level head sees it: tilted down as the walk tilts it, the camera
    // would see that spot far higher in its view.
    rig.plant.SetLimits(NaoBot::NAO_HEAD_NECK, 0, 0);
    rig.plant.SetSeen("B", 0.3, c.ballBearingDeg, -60);
    rig.Start();
    // Until the ball was seen: every perception shows it.
    const std::uint64_t seen = rig.plant.Cycles() + 2;
    while (rig.plant.Cycles() < seen) rig.player->WM().WaitForNewSense();
    LogCapture log({20});
    rig.player->DribleTo(PolarVector2D(2, 0), 3, true);  // the call that reaches the ball walks
    ASSERT_TRUE(rig.player->targetReached);
    MustReturn([&] { rig.player->DribleTo(PolarVector2D(2, 0), 3, true); });
    Played played = rig.player->TakePlayed();
    if (!played.empty() && played.front().rfind("0@", 0) == 0) played.erase(played.begin());  // the walk, if taken
    EXPECT_EQ((Played{"11@10", c.kick, "11@10"}), played);
    EXPECT_TRUE(log.Contains(std::string(34, '=') + "> FINAL KICK"));
  }
}

TEST(RunTrajectoryOnce, AServerThatClosesDuringAKickEndsTheSkill) {
  Rig rig;
  rig.Start();
  MustReturn([&] {
    std::thread closer([&] {
      EXPECT_TRUE(rig.player->WaitForPlayed("5@100"));
      rig.server.Close();
    });
    rig.player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(KICK_RIGHT), 100, true);
    closer.join();
  });
  // No pose follows a kick whose server went away.
  const Played played = rig.player->TakePlayed();
  EXPECT_EQ("5@100", played.back());
}

TEST(GotoState, AnUnreachablePoseIsGivenUpAfter150Perceptions) {
  Rig rig;
  rig.plant.SetLimits(2, -10, 10);  // the right shoulder cannot reach the cross pose
  // Timed, so that perceptions do not race ahead of a deciding thread kept waiting.
  rig.Start(kRunDirectory, true);
  LogCapture log({2});
  bool reached = true;
  std::uint64_t perceptions = 0;
  MustReturn([&] {
    TrajectoryAction::gain = 50;
    const std::uint64_t before = rig.plant.Cycles();
    reached = rig.player->GotoState(ActionTypeBase(CROSS, TrajectoryAction::TRAJ_SYSTEM_ID), 5);
    perceptions = rig.plant.Cycles() - before;
  });
  EXPECT_FALSE(reached);
  // One perception may be on its way when counting starts; the margin above 150 is for
  // a deciding thread that is not scheduled at once (a second on a loaded machine).
  EXPECT_GE(perceptions, 149u);
  EXPECT_LE(perceptions, 200u);
  EXPECT_TRUE(log.Contains("GotoState: gave up on type 14"));
}

TEST(RunTrajectoryOnce, ManyStartKickAndStopCyclesEndEveryTime) {
  Rig rig;
  rig.Start();
  for (int cycle = 0; cycle < 200; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle > 0) {
      rig.player->ReConnect();
      ASSERT_TRUE(rig.server.WaitForConnection(cycle + 1));
      ASSERT_TRUE(rig.server.Play(rig.SyncScript()));
      rig.player->Initialize(false);
    }
    // Stopped during the pose before the kick, or during the kick itself.
    const std::string stopAt = cycle % 2 == 0 ? "11@10" : "5@100";
    MustReturn([&] {
      std::thread stopper([&] {
        EXPECT_TRUE(rig.player->WaitForPlayed(stopAt));
        rig.player->Stop();
      });
      rig.player->RunTrajectoryOnce(static_cast<BasePlayer::TBActionType>(KICK_RIGHT), 100, true);
      stopper.join();
    });
    rig.player->Finalize();
    rig.player->TakePlayed();
  }
}

}  // namespace
