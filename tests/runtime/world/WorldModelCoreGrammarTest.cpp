#include "runtime/world/WorldModelCore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/SyntheticView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr const char* kTeam = "Kestrelvane-Vendrik";

struct Model : WorldModelCore {
  Model() : WorldModelCore(nullptr) { teamName = kTeam; }
};

// Lines of one level that a capture saw.
std::size_t CountContaining(const LogCapture& log, const std::string& text) {
  std::size_t n = 0;
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// Warnings about the server's data. Other tests may have left further levels enabled,
// so a capture is searched, never compared whole.
std::size_t Warnings(const LogCapture& log) {
  std::size_t n = 0;
  for (const char* text : {"Unknown", "Malformed", "Uniform number", "can not hear"})
    n += CountContaining(log, text);
  return n;
}

}  // namespace

TEST(PerceptionGrammar, PlayModeNamesMapByTheSideWePlayOn) {
  // The server names a side's mode after the side (left or right); ours is the one named
  // after the side we play on, whatever the spelling of the name.
  struct Case {
    const char* leftName;
    const char* rightName;
    PlayModeType ours;
    PlayModeType theirs;
  };
  const Case sided[] = {
      {"KickOff_Left", "KickOff_Right", KICK_OFF_US, KICK_OFF_THEM},
      {"KickIn_Left", "KickIn_Right", KICK_IN_US, KICK_IN_THEM},
      {"corner_kick_left", "corner_kick_right", CORNER_KICK_US, CORNER_KICK_THEM},
      {"goal_kick_left", "goal_kick_right", GOAL_KICK_US, GOAL_KICK_THEM},
      {"offside_left", "offside_right", OFFSIDE_US, OFFSIDE_THEM},
      {"Goal_Left", "Goal_Right", GOAL_SCORED_US, GOAL_SCORED_THEM},
      {"free_kick_left", "free_kick_right", FREE_KICK_US, FREE_KICK_THEM},
  };
  const struct {
    const char* name;
    PlayModeType mode;
  } unsided[] = {
      {"BeforeKickOff", BEFORE_KICK_OFF},
      {"PlayOn", PLAY_ON},
      {"GameOver", GAME_OVER},
      {"unknown", PLAY_MODE_UNKNOWN},
  };
  Model right;
  Model left;
  left.HandlePerception("(GS (team left))");
  EXPECT_EQ(18u, right.playModeMap.size());
  EXPECT_EQ(18u, left.playModeMap.size());
  const auto expectModes = [&left, &right](const std::string& name, PlayModeType onLeft, PlayModeType onRight) {
    SCOPED_TRACE(name);
    const std::string message = "(GS (pm " + name + "))";
    left.HandlePerception(message);
    right.HandlePerception(message);
    EXPECT_EQ(onLeft, left.playMode);
    EXPECT_EQ(onRight, right.playMode);
  };
  for (const Case& c : sided) {
    expectModes(c.leftName, c.ours, c.theirs);
    expectModes(c.rightName, c.theirs, c.ours);
  }
  for (const auto& c : unsided) expectModes(c.name, c.mode, c.mode);
}

TEST(PerceptionGrammar, ObjectNamesMapByTheSideWePlayOn) {
  // Where the server puts each flag and post, in the left team's frame: on the left
  // team's goal line (L) or the right team's (R), at +y (1) or -y (2). The right team's
  // own frame is the left's turned half a circle.
  const float goalLine = WorldModelCore::FIELD_LENGTH / 2;
  const float flagY = WorldModelCore::FIELD_WIDTH / 2;
  const float postY = WorldModelCore::GOAL_WIDTH / 2;
  const struct {
    const char* name;
    float x, y;
  } fixed[] = {
      {"F1L", -goalLine, flagY}, {"F2L", -goalLine, -flagY}, {"F1R", goalLine, flagY}, {"F2R", goalLine, -flagY},
      {"G1L", -goalLine, postY}, {"G2L", -goalLine, -postY}, {"G1R", goalLine, postY}, {"G2R", goalLine, -postY},
  };
  struct Case {
    const char* name;
    VisionObject object;
  };
  const Case unsided[] = {
      {"B", BALL}, {"PT1", TEAMMATE_1}, {"PT11", TEAMMATE_11}, {"PO1", OPPONENT_1}, {"PO11", OPPONENT_11},
  };
  Model right;
  Model left;
  left.HandlePerception("(GS (team left))");
  EXPECT_EQ(31u, right.visionMap.size());
  EXPECT_EQ(31u, left.visionMap.size());
  for (const auto& f : fixed) {
    SCOPED_TRACE(f.name);
    const Vector3D onLeft = left.landmarks.at(left.visionMap.at(f.name)).globalPosition;
    EXPECT_FLOAT_EQ(f.x, onLeft.x);
    EXPECT_FLOAT_EQ(f.y, onLeft.y);
    const Vector3D onRight = right.landmarks.at(right.visionMap.at(f.name)).globalPosition;
    EXPECT_FLOAT_EQ(-f.x, onRight.x);
    EXPECT_FLOAT_EQ(-f.y, onRight.y);
  }
  for (const Case& c : unsided) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object, left.visionMap.at(c.name));
    EXPECT_EQ(c.object, right.visionMap.at(c.name));
  }
  // With the left maps, F1L is our left corner flag; on the right it is theirs.
  left.HandlePerception("(time (now 1))(See (F1L (pol 10 0 0)))");
  right.HandlePerception("(time (now 1))(See (F1L (pol 10 0 0)))");
  EXPECT_FLOAT_EQ(10, left.landmarks[FLAG_LEFT_US].localPolar.distance);
  EXPECT_FLOAT_EQ(10, right.landmarks[FLAG_RIGHT_THEM].localPolar.distance);
  EXPECT_FALSE(std::isfinite(right.landmarks[FLAG_LEFT_US].localPolar.distance));
}

// Each side's name sets that side's maps, and any other value changes nothing. A reconnect
// is a new robot that the server may put on the other side: a robot that kept the left
// maps would take the far goal for its own and the other team's kick-off for its own.
TEST(PerceptionGrammar, TheTeamNameSetsItsSidesMapsAndAnyOtherNameChangesNothing) {
  Model wm;
  wm.HandlePerception("(GS (team right))");
  EXPECT_EQ(FLAG_RIGHT_THEM, wm.visionMap.at("F1L"));
  wm.HandlePerception("(GS (team Left))");
  EXPECT_EQ(FLAG_RIGHT_THEM, wm.visionMap.at("F1L"));
  wm.HandlePerception("(GS (unum 2) (team left) (t 0.00) (pm BeforeKickOff))");
  EXPECT_EQ(FLAG_LEFT_US, wm.visionMap.at("F1L"));
  wm.HandlePerception("(GS (team left))");
  EXPECT_EQ(FLAG_LEFT_US, wm.visionMap.at("F1L"));
  EXPECT_EQ(KICK_OFF_US, wm.playModeMap.at("KickOff_Left"));

  wm.HandlePerception("(GS (unum 2) (team right) (t 0.00) (pm KickOff_Left))");
  EXPECT_EQ(FLAG_RIGHT_THEM, wm.visionMap.at("F1L"));
  EXPECT_EQ(GOAL_LEFT_US, wm.visionMap.at("G2R"));
  EXPECT_EQ(KICK_OFF_THEM, wm.playModeMap.at("KickOff_Left"));
  EXPECT_EQ(KICK_OFF_THEM, wm.playMode) << "the play mode after the team is read with the new side";
}

TEST(PerceptionGrammar, GameStateReadsItsItemsInAnyOrderAndSkipsTheScore) {
  Model wm;
  LogCapture log;
  wm.HandlePerception("(GS (sl 2) (sr 1) (t 12.5) (pm PlayOn) (unum 4) (team left))");
  EXPECT_FLOAT_EQ(12.5f, wm.gameTime);
  EXPECT_EQ(PLAY_ON, wm.playMode);
  EXPECT_EQ(TEAMMATE_4, wm.myId);
  EXPECT_EQ(FLAG_LEFT_US, wm.visionMap.at("F1L"));
  EXPECT_EQ(0u, Warnings(log));
}

TEST(PerceptionGrammar, UnknownPlayModeIsReportedOncePerName) {
  Model wm;
  LogCapture log;
  wm.HandlePerception("(GS (pm PlayOn))");
  for (int i = 0; i < 3; ++i) wm.HandlePerception("(GS (pm pass_left))");
  EXPECT_EQ(PLAY_MODE_UNKNOWN, wm.playMode);
  wm.HandlePerception("(GS (pm Foo))");
  EXPECT_EQ(1u, CountContaining(log, "Unknown play mode: pass_left"));
  EXPECT_EQ(1u, CountContaining(log, "Unknown play mode: Foo"));
}

TEST(PerceptionGrammar, UniformNumberOutsideOneToElevenKeepsTheOwnRecord) {
  struct Case {
    const char* text;
    int myId;
  };
  const Case cases[] = {{"1", TEAMMATE_1}, {"11", TEAMMATE_11}, {"0", TEAMMATE_3},
                        {"-1", TEAMMATE_3}, {"12", TEAMMATE_3}, {"2147483648", TEAMMATE_3},
                        {"abc", TEAMMATE_3}, {"4x", TEAMMATE_3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Model wm;
    wm.HandlePerception("(GS (unum 3))");
    LogCapture log;
    wm.HandlePerception(std::string("(GS (unum ") + c.text + "))");
    EXPECT_EQ(c.myId, wm.myId);
    EXPECT_EQ(c.myId == TEAMMATE_3 ? 1u : 0u, Warnings(log));
  }
}

TEST(PerceptionGrammar, TimeThatDoesNotAdvanceSkipsTheRestOfTheMessage) {
  Model wm;
  EXPECT_TRUE(wm.HandlePerception("(time (now 5))(FRP (n lf) (c 1 2 3) (f 4 5 6))"));
  EXPECT_FLOAT_EQ(5, wm.currentTime);
  EXPECT_FLOAT_EQ(5, wm.timeStep);
  EXPECT_FLOAT_EQ(6, wm.body.leftFootForce.z);

  // Still a message to announce, but nothing after the stale time is applied.
  EXPECT_TRUE(wm.HandlePerception("(time (now 5))(GS (t 9))"));
  EXPECT_FLOAT_EQ(0, wm.gameTime);
  EXPECT_FLOAT_EQ(5, wm.timeStep);
  EXPECT_FLOAT_EQ(6, wm.body.leftFootForce.z);  // feet not cleared either

  EXPECT_TRUE(wm.HandlePerception("(time (now 5.02))(GYR (n torso) (rt 1 2 3))"));
  EXPECT_NEAR(0.02, wm.timeStep, 1e-5);
  EXPECT_FLOAT_EQ(0, wm.body.leftFootForce.z);  // no FRP: the foot is in the air
  EXPECT_FLOAT_EQ(3, wm.body.gyroRate.z);
}

TEST(PerceptionGrammar, AStrayTimeFarAheadIsLeftOnceTheServerKeepsToItsOwn) {
  Model wm;
  LogCapture log;
  wm.HandlePerception("(time (now 100))");
  // The same time again, however often, is no sign of a stray one.
  for (int i = 0; i < 60; ++i) wm.HandlePerception("(time (now 100))");
  wm.HandlePerception("(time (now 100.02))");
  EXPECT_NEAR(0.02, wm.timeStep, 1e-3);

  wm.HandlePerception("(time (now 1e30))");
  auto at = [](int cycle) { return "(time (now " + std::to_string(100.04 + 0.02 * cycle) + "))(GS (t 7))"; };
  for (int cycle = 0; cycle < 49; ++cycle) wm.HandlePerception(at(cycle));
  EXPECT_FLOAT_EQ(0, wm.gameTime);  // still behind: the rest of each is skipped
  EXPECT_EQ(0u, CountContaining(log, "behind the clock"));

  wm.HandlePerception(at(49));
  EXPECT_NEAR(100.04 + 0.02 * 49, wm.currentTime, 1e-3);
  EXPECT_FLOAT_EQ(7, wm.gameTime);
  EXPECT_EQ(1u, CountContaining(log, "behind the clock"));
  wm.HandlePerception(at(50));
  EXPECT_NEAR(0.02, wm.timeStep, 1e-3);
}

TEST(PerceptionGrammar, BodyExpressionsReachTheBody) {
  Model wm;
  wm.HandlePerception(
      "(time (now 1))(HJ (n hj2) (ax -20.5))(HJ (ax 40) (n hj1))(ACC (n torso) (a 0 9 1))"
      "(FRP (n rf) (c 0.1 0.2 0.3) (f 1 2 22.5))");
  EXPECT_FLOAT_EQ(-20.5f, wm.body.joints[NaoBot::NAO_HEAD_NECK].Axis(Body::FIRST_AXIS));
  EXPECT_FLOAT_EQ(40, wm.body.joints[NaoBot::NAO_NECK_TORSO].Axis(Body::FIRST_AXIS));
  EXPECT_FLOAT_EQ(9, wm.body.acceleration.y);
  EXPECT_EQ(1, wm.GetFallState());  // recomputed after each accelerometer reading
  EXPECT_FLOAT_EQ(22.5f, wm.body.rightFootForce.z);
  EXPECT_FLOAT_EQ(0.1f, wm.body.rightFootCenter.x);
}

TEST(PerceptionGrammar, EachHandledPerceptionKeepsOneFallReading) {
  // The get-up counts fallen perceptions, so one with two accelerometer readings counts
  // once, by its last, and a message dropped unparsed not at all.
  Model wm;
  wm.HandlePerception("(time (now 1))(ACC (n torso) (a 0 9 1))(ACC (n torso) (a 0 -9 1))");
  EXPECT_FALSE(wm.HandlePerception(""));
  wm.HandlePerception("(time (now 1.04))");
  EXPECT_EQ(2u, wm.fallReadings.Mark());
  const FallReadings::Tally tally = wm.fallReadings.Since(0);
  EXPECT_EQ(2u, tally.fallen);  // the state holds into a perception without one
  EXPECT_EQ(2, tally.mostRead);
}

TEST(PerceptionGrammar, UnknownExpressionsAreReportedButKnownUnusedOnesAreNot) {
  Model wm;
  LogCapture log;
  EXPECT_TRUE(wm.HandlePerception(
      "(time (now 1))(TCH (n bumper) (val 1))(AgentState (temp 40) (battery 90))"
      "(See (L (pol 1 2 3) (pol 4 5 6)) (myorien 30) (ballpos 1 2 3))"));
  EXPECT_EQ(1u, Warnings(log));
  EXPECT_EQ(1u, CountContaining(log, "Unknown sense received: TCH"));
}

TEST(PerceptionGrammar, SeenPlayersAreTeamMatesOrOpponentsByTeamName) {
  Model wm;
  LogCapture log;
  wm.HandlePerception(
      "(time (now 1))(See (P (team Kestrelvane-Vendrik) (id 3) (head (pol 2 10 5)))"
      " (P (team Rival) (id 3) (lfoot (pol 4 -10 -5)) (head (pol 4.1 -10 2))))");
  EXPECT_FLOAT_EQ(2, wm.players[TEAMMATE_3 - TEAMMATE_1].limbs[PlayerObject::HEAD].localPolar.distance);
  EXPECT_FLOAT_EQ(4, wm.players[OPPONENT_3 - TEAMMATE_1].limbs[PlayerObject::LEFT_FOOT].localPolar.distance);
  // After the message the player record holds the mean of its limbs' sightings.
  EXPECT_FLOAT_EQ(4.05f, wm.objects[OPPONENT_3]->localPolar.distance);
  EXPECT_FLOAT_EQ(-1.5f, wm.objects[OPPONENT_3]->localPolar.phi);
  EXPECT_FLOAT_EQ(1, wm.objects[OPPONENT_3]->lastSeenTime);
  EXPECT_EQ(0u, Warnings(log));
}

TEST(PerceptionGrammar, TheRobotsOwnArmsAreNotASightingOfAPlayer) {
  // The server shows a robot its own lower arms, as a player of its team and number.
  const std::string ownArms =
      "(time (now 59.74))(See (P (team Kestrelvane-Vendrik) (id 1)"
      " (rlowerarm (pol 0.18 -36.76 -21.63)) (llowerarm (pol 0.18 35.25 -21.98))))";
  struct Case {
    const char* name;
    int unum;
    bool recorded;
  };
  for (const Case& c : {Case{"we are number 1", 1, false}, Case{"we are number 2", 2, true}}) {
    SCOPED_TRACE(c.name);
    Model wm;
    wm.HandlePerception("(GS (unum " + std::to_string(c.unum) + ") (team left))");
    LogCapture log;
    wm.HandlePerception(ownArms);
    const PlayerObject& number1 = wm.players[TEAMMATE_1 - TEAMMATE_1];
    EXPECT_EQ(c.recorded, wm.IsSeen(number1));
    EXPECT_EQ(c.recorded, wm.IsSeen(number1.limbs[PlayerObject::LEFT_LOWER_ARM]));
    EXPECT_EQ(0u, Warnings(log));
  }
}

TEST(PerceptionGrammar, UnknownPlayerIsReportedTwiceAndNothingIsRecorded) {
  Model wm;
  LogCapture log;
  wm.HandlePerception("(time (now 1))(See (P (team X) (id 12) (head (pol 1 2 3))))");
  EXPECT_EQ(2u, CountContaining(log, "Unknown flag percept received: PO12"));
  for (const PlayerObject& player : wm.players) {
    EXPECT_FLOAT_EQ(0, player.lastSeenTime);
    EXPECT_FLOAT_EQ(0, player.limbs[PlayerObject::HEAD].lastSeenTime);
  }
}

TEST(PerceptionGrammar, LimbBeforeTheIdIsIgnored) {
  Model wm;
  wm.HandlePerception("(time (now 1))(See (P (team Rival) (head (pol 1 2 3)) (id 5)))");
  EXPECT_FLOAT_EQ(0, wm.players[OPPONENT_5 - TEAMMATE_1].limbs[PlayerObject::HEAD].lastSeenTime);
  EXPECT_FLOAT_EQ(0, wm.objects[OPPONENT_5]->lastSeenTime);  // no sighting of its own
}

TEST(PerceptionGrammar, HeadAnglesAreUndoneOnceForEverySighting) {
  // The camera turned 30 degrees left and tilted 20 down over a level torso facing +x.
  // Straight ahead of the camera the tilt simply adds to the elevation; aside it changes
  // bearing and elevation both, and every sighting must come back as its point's bearing
  // and elevation from the torso.
  TruePose pose;
  pose.camera = {0, 0, 0};
  pose.neckYawDeg = 30;
  pose.headPitchDeg = -20;
  const SyntheticView view(pose);
  const Vector3D ball(1.2f, 2.6f, -1.1f);  // 35 degrees left of the camera's axis
  const Vector3D head(2.5f, -0.4f, 0.2f);
  Model wm;
  wm.HandlePerception(view.Message(1, {view.Ball(ball), view.Player("Rival", 2, {{"head", head}}),
                                       "(F1L (pol 9 0 5))", "(rfoot (pol 0.3 -5 -60))"}));
  const PolarVector3D ballFromTorso(ball), headFromTorso(head);
  EXPECT_NEAR(ballFromTorso.theta, wm.ball.localPolar.theta, 1e-3);
  EXPECT_NEAR(ballFromTorso.phi, wm.ball.localPolar.phi, 1e-3);
  EXPECT_NEAR(ballFromTorso.distance, wm.ball.localPolar.distance, 1e-5);
  const PolarVector3D& seenHead = wm.players[OPPONENT_2 - TEAMMATE_1].limbs[PlayerObject::HEAD].localPolar;
  EXPECT_NEAR(headFromTorso.theta, seenHead.theta, 1e-3);
  EXPECT_NEAR(headFromTorso.phi, seenHead.phi, 1e-3);
  EXPECT_FLOAT_EQ(seenHead.theta, wm.objects[OPPONENT_2]->localPolar.theta);  // not undone again
  EXPECT_FLOAT_EQ(seenHead.phi, wm.objects[OPPONENT_2]->localPolar.phi);
  const PolarVector3D& ahead = wm.objects[FLAG_RIGHT_THEM]->localPolar;  // F1L on the right side
  EXPECT_FLOAT_EQ(30, ahead.theta);
  EXPECT_FLOAT_EQ(-15, ahead.phi);
  // The own feet stay in the camera frame as seen.
  const Vector3D foot(PolarVector3D(0.3f, -5, -60));
  EXPECT_FLOAT_EQ(foot.x, wm.seenRightFoot.x);
  EXPECT_FLOAT_EQ(foot.z, wm.seenRightFoot.z);
}

TEST(PerceptionGrammar, ServerPositionIsReadFromMypos) {
  Model wm;
  wm.HandlePerception("(time (now 1))(See (mypos -3 0.5 0.54))");
  EXPECT_FLOAT_EQ(-3, wm.serverPosition.x);
  EXPECT_FLOAT_EQ(0.54f, wm.serverPosition.z);
  EXPECT_TRUE(wm.visionThisCycle);
}

TEST(PerceptionGrammar, EmptyVisionIsNoVision) {
  Model wm;
  EXPECT_TRUE(wm.HandlePerception("(time (now 1))(See)"));
  EXPECT_FALSE(wm.visionThisCycle);
  EXPECT_TRUE(wm.HandlePerception("(time (now 1.02))(See (B (pol 1 0 0)))"));
  EXPECT_TRUE(wm.visionThisCycle);
  EXPECT_TRUE(wm.HandlePerception("(time (now 1.04))"));
  EXPECT_FALSE(wm.visionThisCycle);  // cleared for every message
}

TEST(PerceptionGrammar, HeardMessagesOfOurTeamFillTheMailbox) {
  struct Case {
    const char* name;
    const char* hear;
    bool stored;
  };
  const Case cases[] = {
      {"three atoms", "(hear 1.5 -30 hello)", true},
      {"own team first", "(hear Kestrelvane-Vendrik 1.5 -30 hello)", true},
      {"opponent", "(hear Rival 1.5 -30 hello)", false},
      {"own message", "(hear Kestrelvane-Vendrik 1.5 self hello)", false},
      {"own message, three atoms", "(hear 1.5 self hello)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model wm;
    wm.HandlePerception("(GS (pm PlayOn) (t 1.5))");
    LogCapture log;
    wm.HandlePerception(c.hear);
    HearMessage out;
    EXPECT_EQ(c.stored, wm.GetNextNewHeardMessage(out));
    if (c.stored) {
      EXPECT_EQ("hello", out.message);
      EXPECT_FLOAT_EQ(1.5f, out.time);
      EXPECT_FLOAT_EQ(-30, out.direction);
    }
    EXPECT_EQ(0u, Warnings(log));
  }
}

TEST(PerceptionGrammar, NothingIsHeardBeforeKickOff) {
  Model wm;
  LogCapture log;
  wm.HandlePerception("(hear Kestrelvane-Vendrik 0.00 45.00 `1245)");
  HearMessage out;
  EXPECT_FALSE(wm.GetNextNewHeardMessage(out));
  EXPECT_EQ(1u, CountContaining(log, "WorldModelCore::ParseHearMassage: I can not hear any thing "
                                     "before kick off"));
}

TEST(PerceptionGrammar, MailboxHandsOutTheFirstMessageOfAnInstantThenTheLatest) {
  Model wm;
  wm.HandlePerception("(GS (pm PlayOn) (t 4.0))");
  HearMessage out;
  out.message = "untouched";
  EXPECT_FALSE(wm.GetNextNewHeardMessage(out));
  EXPECT_EQ("untouched", out.message);

  wm.HandlePerception("(hear 4.0 10 first)(hear 4.0 20 second)(hear 4.0 30 third)");
  ASSERT_TRUE(wm.GetNextNewHeardMessage(out));
  EXPECT_EQ("first", out.message);
  ASSERT_TRUE(wm.GetNextNewHeardMessage(out));
  EXPECT_EQ("third", out.message);  // overwrote the second in slot 1
  EXPECT_FLOAT_EQ(30, out.direction);
  EXPECT_FALSE(wm.GetNextNewHeardMessage(out));

  // A later instant starts in slot 0 again.
  wm.HandlePerception("(GS (t 4.5))(hear 4.5 -5 later)");
  ASSERT_TRUE(wm.GetNextNewHeardMessage(out));
  EXPECT_EQ("later", out.message);
}

TEST(PerceptionGrammar, MalformedItemsAreSkippedWithALineAndTheNextMessageIsRead) {
  struct Case {
    const char* message;
    const char* logged;
  };
  const Case cases[] = {
      {"(See (B))", "B without a list"},
      {"(See (B (pol 1 2)))", "B: pol without three finite numbers"},
      {"(See (B (pol 1 nan 2)))", "B: pol without three finite numbers"},
      {"(See (G1L (pol)))", "G1L: pol without three finite numbers"},
      {"(See (B (seen 1 2 3)))", "B without a position"},
      {"(See (P (team Rival) (id 2) (head)))", "head without a list"},
      {"(See (P (team Rival) (id 2) (head (pol 1 2))))", "head pol without three finite numbers"},
      {"(See (P (team) (id)))", "Unknown flag percept received: PO"},
      {"(See (P (team Rival) (id 2)))", "PO2 without a position"},
      {"(See (rfoot))", "rfoot without a list"},
      {"(See (lfoot (pol 1)))", "lfoot: pol without three finite numbers"},
      {"(See (mypos 1 2))", "mypos skipped"},
      {"(hear 1 2)", "hear skipped: with 2 atoms"},
      {"(hear)", "hear skipped: with 0 atoms"},
      {"(hear a b c d e)", "hear skipped: with 5 atoms"},
      {"(HJ (n) (ax 3))", "n without a name"},
      {"(HJ (n hj1) (ax))", "ax without an angle"},
      {"(HJ)", "HJ skipped: no list"},
      {"(UJ (n) (ax1 1) (ax2 2))", "n without a name"},
      {"(GYR (n torso) (rt 1 2))", "rt with fewer than three numbers"},
      {"(ACC (n torso) (a 1))", "a with fewer than three numbers"},
      {"(FRP (n lf) (c 1 2 3) (f 1))", "f with fewer than three numbers"},
      {"(GS (pm))", "pm without a value"},
      {"(GS (unum))", "unum without a value"},
      {"(time (now inf))", "time skipped: inf"},
      {"(time (now", "Parsing failed: "},
      {"(Unknown (x 1))", "Unknown sense received: Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Model wm;
    wm.HandlePerception("(time (now 10))(GS (pm PlayOn))");
    LogCapture log;
    wm.HandlePerception(c.message);
    EXPECT_EQ(1u, CountContaining(log, c.logged)) << log.Text();
    EXPECT_FLOAT_EQ(10, wm.currentTime);
    EXPECT_EQ(TEAMMATE_1, wm.myId);
    // Nothing half-read was recorded as seen.
    for (const BaseObject* object : wm.objects) EXPECT_FALSE(wm.IsSeen(*object));

    EXPECT_TRUE(wm.HandlePerception("(time (now 11))(See (B (pol 2 0 0)))"));
    EXPECT_FLOAT_EQ(11, wm.currentTime);
    EXPECT_TRUE(wm.IsSeen(wm.ball));
  }
}

TEST(PerceptionGrammar, DeeplyNestedMessageIsDroppedWhole) {
  Model wm;
  LogCapture log;
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "(a ";
  deep += std::string(100000, ')');
  EXPECT_FALSE(wm.HandlePerception(deep));
  EXPECT_TRUE(log.Contains("Parsing failed: "));
  EXPECT_FALSE(wm.HandlePerception(""));
}

TEST(PerceptionGrammar, AnItemWithoutASightingDoesNotInheritTheOneBeforeIt) {
  Model wm;
  const LogCapture quiet;
  wm.HandlePerception(
      "(time (now 1))(HJ (n hj1) (ax 10))(See (G1L (pol 5 1 1)) (B (x)) (P (team Rival) (id 2)))");
  EXPECT_TRUE(wm.IsSeen(wm.landmarks[GOAL_RIGHT_THEM]));
  EXPECT_FLOAT_EQ(11, wm.landmarks[GOAL_RIGHT_THEM].localPolar.theta);
  EXPECT_FALSE(wm.IsSeen(wm.ball));
  EXPECT_FALSE(wm.IsSeen(*wm.objects[OPPONENT_2]));
}
