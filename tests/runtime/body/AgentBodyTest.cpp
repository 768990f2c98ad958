/*
 * Tests a robot body record from three sides: looking joints up by name, storing sensor percepts,
 * and saving and reading State text blocks. LogCapture is given log levels and collects their
 * lines, so messages are compared as exact text. For State blocks, the helpers form a path:
 * SetBody supplies values, SaveAgentState writes them, ParseTree turns the text into nested items,
 * ReadState takes the list under "State", and ExpectSameState compares the two bodies bit for bit.
 * Golden files hold the expected text, so a change to the written format or to SetBody has to be
 * made in those files as well.
 */
#include "runtime/body/AgentBody.h"

#include "runtime/link/ParseTree.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(AgentBody, ANewBodyIsUnknownWithTheTableLimits) {
  const AgentBody body;
  ASSERT_EQ(22u, body.joints.size());
  for (const Body::JointInfo& info : body.joints) {
    for (Body::JointAxis axis : {Body::FIRST_AXIS, Body::SECOND_AXIS}) {
      EXPECT_TRUE(IsUnknown(info.Axis(axis)));
      EXPECT_TRUE(IsUnknown(info.Rate(axis)));
      EXPECT_TRUE(IsUnknown(info.SentRate(axis)));
    }
    // The second axis has the same wide limits on each joint, while the first axis takes its
    // limits from the joint table, as the knee's -130 to 1 below shows.
    EXPECT_EQ(-360, info.axes[Body::SECOND_AXIS].minAngle);
    EXPECT_EQ(360, info.axes[Body::SECOND_AXIS].maxAngle);
  }
  EXPECT_EQ(-130, body.joints[NaoBot::NAO_RIGHT_THIGH_SHANK].axes[Body::FIRST_AXIS].minAngle);
  EXPECT_EQ(1, body.joints[NaoBot::NAO_RIGHT_THIGH_SHANK].axes[Body::FIRST_AXIS].maxAngle);
  for (const Vector3D& v : {body.acceleration, body.gyroRate, body.leftFootCenter,
                            body.leftFootForce, body.rightFootCenter, body.rightFootForce}) {
    EXPECT_TRUE(IsUnknown(v));
  }
}

// TIME_DELAY is both a real name with number 22 and the answer for a name that is not found. The
// returned number cannot tell the two apart, so each case also states whether a line is logged.
TEST(AgentBody, JointNamesLookUpExactlyAndUnknownNamesGiveNoJoint) {
  struct Case {
    const char* name;
    int joint;
    bool logged;
  };
  // The lookup respects case, and a perceptor name such as hj1 counts as unknown here because
  // perceptors have a map of their own.
  const Case cases[] = {
      {"NAO_HEAD_NECK", 0, false},
      {"NAO_LEFT_ANKLE_FOOT", 21, false},
      {"TIME_DELAY", 22, false},
      {"nao_left_ankle_foot", 22, true},
      {"", 22, true},
      {"hj1", 22, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the lines of earlier cases out of the comparison.
    LogCapture log({2});
    EXPECT_EQ(c.joint, AgentBody::joint(c.name));
    if (c.logged) {
      EXPECT_EQ(std::string("Joint not found: ") + c.name + "\n", log.Text());
    } else {
      EXPECT_EQ("", log.Text());
    }
  }
}

TEST(AgentBody, ALongUnknownNameIsShownCut) {
  LogCapture log({2});
  // The message shows the first 80 of the 500 characters, which bounds the log line whatever the
  // caller passes. The result is the same as for a short unknown name.
  EXPECT_EQ(NaoBot::TIME_DELAY, AgentBody::joint(std::string(500, 'x')));
  EXPECT_EQ("Joint not found: " + std::string(80, 'x') + "\n", log.Text());
}

TEST(AgentBody, StaticMapsAreFilledOnceAndSharedByEveryBody) {
  // Both maps are copied by value before a body is built here, so the comparisons at the end would
  // show an entry that a constructor added or changed.
  const NaoBot::JointMap names = AgentBody::jointNameMap;
  const NaoBot::JointMap perceptors = AgentBody::jointPerceptorMap;
  // 22 joints plus TIME_DELAY make 23 names. TIME_DELAY has no perceptor, so the other map stays
  // at 22.
  EXPECT_EQ(23u, names.size());
  EXPECT_EQ(NaoBot::TIME_DELAY, names.at("TIME_DELAY"));
  EXPECT_EQ(22u, perceptors.size());
  const AgentBody first;
  const AgentBody second;
  EXPECT_EQ(names, AgentBody::jointNameMap);
  EXPECT_EQ(perceptors, AgentBody::jointPerceptorMap);
}

TEST(AgentBody, JointPerceptsAddressTheirJointAndAxis) {
  AgentBody body;
  LogCapture log({2, 4});
  // The first angle has no earlier one to differ from and sets no rate. The second gives (20 - 10)
  // degrees, or 0.174533 radians, over 0.02 s, which is the 8.7266 checked below.
  body.SetJointInfo("hj1", 0.02f, Body::FIRST_AXIS, 10);
  body.SetJointInfo("hj1", 0.02f, Body::FIRST_AXIS, 20);
  // The perceptor numbers run against the joint numbers in the neck: hj1 belongs to joint 1 and
  // hj2 to joint 0.
  body.SetJointInfo("hj2", 0.02f, Body::SECOND_AXIS, -5);
  EXPECT_EQ(20, body.joints[NaoBot::NAO_NECK_TORSO].Axis(Body::FIRST_AXIS));
  EXPECT_NEAR(8.7266, body.joints[NaoBot::NAO_NECK_TORSO].Rate(Body::FIRST_AXIS), 1e-4);
  EXPECT_EQ(-5, body.joints[NaoBot::NAO_HEAD_NECK].Axis(Body::SECOND_AXIS));
  EXPECT_TRUE(IsUnknown(body.joints[NaoBot::NAO_HEAD_NECK].Axis(Body::FIRST_AXIS)));
  // The trace gives the joint's name, then the axis index and the angle: axis 0 at 20 here, axis 1
  // at -5 in the next line.
  EXPECT_TRUE(log.Contains("NAO_NECK_TORSO (0 20)\n"));
  EXPECT_TRUE(log.Contains("NAO_HEAD_NECK (1 -5)\n"));

  // The copy lets the loop below show that a percept with an unknown name changes no joint's first
  // angle. Unknown angles are infinite and compare equal to each other, so EXPECT_EQ also works
  // for joints that were not set.
  const AgentBody before = body;
  body.SetJointInfo("HJ1", 0.02f, Body::FIRST_AXIS, 99);
  EXPECT_TRUE(log.Contains("Unknown joint percept received: HJ1\n"));
  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
    EXPECT_EQ(before.joints[j].Axis(Body::FIRST_AXIS), body.joints[j].Axis(Body::FIRST_AXIS));
  }
}

TEST(AgentBody, OnlyLfSetsTheLeftFoot) {
  struct Case {
    const char* name;
    bool left;
  };
  // The setter tests for exactly "lf". Any other name in this table, even "LF" or an empty one,
  // lands on the right foot and is not rejected.
  const Case cases[] = {{"lf", true}, {"rf", false}, {"LF", false}, {"", false}};
  const Vector3D center(0.01f, 0.02f, -0.02f);
  const Vector3D force(1, 2, 22.5f);
  LogCapture quiet({});  // keeps the level-4 trace off standard output
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgentBody body;
    body.SetForceResistanceInfo(c.name, center, force);
    const Vector3D& setCenter = c.left ? body.leftFootCenter : body.rightFootCenter;
    const Vector3D& setForce = c.left ? body.leftFootForce : body.rightFootForce;
    // The foot that was not named must stay unknown, which catches a setter that writes both
    // sides.
    const Vector3D& otherForce = c.left ? body.rightFootForce : body.leftFootForce;
    EXPECT_EQ(center.z, setCenter.z);
    EXPECT_EQ(force.z, setForce.z);
    EXPECT_TRUE(IsUnknown(otherForce));
  }
}

TEST(AgentBody, SensorSettersStoreTheVectorAndTraceIt) {
  AgentBody body;
  LogCapture log({4});
  body.SetGyroRate("torso", {1.5f, -2, 0.25f});
  body.SetAcceleration("torso", {0, 0, 9.81f});
  body.SetForceResistanceInfo("lf", {0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(-2, body.gyroRate.y);
  EXPECT_EQ(9.81f, body.acceleration.z);
  // The lines come in the order of the three calls. Numbers use the stream's default format, so
  // 9.81f prints as 9.81 and -2 without a fraction.
  EXPECT_EQ(
      "Gyro torso: xyz( 1.5, -2, 0.25 )\n"
      "Acceleration of torso: xyz( 0, 0, 9.81 )\n"
      "FRP lf: center->xyz( 0, 0, 0 ) force->xyz( 1, 2, 3 )\n",
      log.Text());
}

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VENDRIK_FIXTURE_DIR) + "/postures/" + name);
  // A file that cannot be opened is reported by name but does not stop the test. The text returned
  // is then empty, so the comparison in the caller fails too.
  EXPECT_TRUE(in.is_open()) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The list under "State" of the first item of the text, as the motion-file loader hands
// it over; an empty tree when the text holds no such list.
ParseTree StateItems(const std::string& text) {
  ParseTree top;
  unsigned position = 0;
  top.Parse(text, position);
  EXPECT_TRUE(top.valid);
  // An item pairs a tag with a pointer to its own list, and that pointer is null when there is
  // none, so it is tested before it is followed. The list is returned by value because the tree
  // that holds it ends with this function.
  if (top.items.empty() || !top.items.front().second) return ParseTree();
  return *top.items.front().second;
}

// The body of set.state: every kind of value, including unknown ones, an exponent
// and a negative zero.
AgentBody SetBody() {
  // Acceleration stays unset, since a State block does not carry it. The values have to agree with
  // set.state; changing one here means changing the golden file.
  AgentBody body;
  body.gyroRate = {0.1f, -2.5f, 1e6f};
  body.leftFootCenter = {0.01f, 0.02f, -0.015f};
  body.leftFootForce = {0, 0, 22.5f};
  body.rightFootCenter = {UnknownAngle, 0, 1};
  body.rightFootForce = {-0.0f, 2, 3};
  for (int j = 0; j < NaoBot::JOINT_COUNT; ++j) {
    // Joint 0 gets -100.5 with an unknown rate, joint 3 gets -70.5 with rate 0.375. Halves and
    // eighths are exact in binary, so no rounding enters these values. The second axes stay
    // unknown.
    body.joints[j].axes[Body::FIRST_AXIS].angle = j * 10 - 100.5f;
    body.joints[j].axes[Body::FIRST_AXIS].rate = j % 2 == 0 ? UnknownAngle : j * 0.125f;
  }
  return body;
}

// Comparing with == would take -0 and 0 for the same value and would never match a NaN with
// itself, so the stored bytes are compared.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBits(const Vector3D& a, const Vector3D& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Every value a State block carries, bit for bit (so -0 and unknown count).
void ExpectSameState(const AgentBody& expected, const AgentBody& actual) {
  EXPECT_TRUE(SameBits(expected.gyroRate, actual.gyroRate));
  EXPECT_TRUE(SameBits(expected.leftFootCenter, actual.leftFootCenter));
  EXPECT_TRUE(SameBits(expected.leftFootForce, actual.leftFootForce));
  EXPECT_TRUE(SameBits(expected.rightFootCenter, actual.rightFootCenter));
  EXPECT_TRUE(SameBits(expected.rightFootForce, actual.rightFootForce));
  // This check ends the function on a mismatch, because the loop indexes both vectors by the size
  // of the first.
  ASSERT_EQ(expected.joints.size(), actual.joints.size());
  for (std::size_t j = 0; j < expected.joints.size(); ++j) {
    SCOPED_TRACE(NaoBot::JointName[j]);
    for (Body::JointAxis axis : {Body::FIRST_AXIS, Body::SECOND_AXIS}) {
      // Angles and measured rates are compared. Limits and sent rates are left out, as they are no
      // part of what the block carries.
      EXPECT_TRUE(SameBits(expected.joints[j].Axis(axis), actual.joints[j].Axis(axis)));
      EXPECT_TRUE(SameBits(expected.joints[j].Rate(axis), actual.joints[j].Rate(axis)));
    }
  }
}

}  // namespace

// The two bodies cover the extremes: one with nothing known and one with a mix of values.
TEST(AgentBodyState, SavedBlocksMatchTheGoldenTextByteForByte) {
  struct Case {
    const char* fixture;
    const char* name;
    AgentBody body;
  };
  const Case cases[] = {{"unknown.state", "fresh", AgentBody()}, {"set.state", "stand", SetBody()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::ostringstream out;
    // Text already in the stream must remain in front of the block, which shows that saving
    // appends and adds nothing of its own before the first byte of the golden text.
    out << "before";
    c.body.SaveAgentState(out, c.name);
    EXPECT_EQ("before" + ReadFixture(c.fixture), out.str());
  }
}

TEST(AgentBodyState, ABlockSavedToAFileReadsBackIdentically) {
  TempDir dir;
  const std::string path = dir.Path() + "/saved.state";
  const AgentBody fresh;
  AgentBody set = SetBody();
  set.acceleration = {1, 2, 3};  // not part of a State block
  {
    // The streams of this inner scope must close before the file is loaded below; otherwise part
    // of the text could still sit in the buffer.
    std::ofstream file(path);
    fresh.SaveAgentState(file, "fresh");
    set.SaveAgentState(file, "stand up");  // a name is read back as its first word
  }

  const std::string text = ParseTree::LoadFileToString(path.c_str());
  ParseTree file;
  unsigned position = 0;
  file.Parse(text, position);
  ASSERT_TRUE(file.valid);
  // One Parse call takes in both blocks as two items side by side, in the order they were saved.
  // The check must stop the test here, since the items are indexed next.
  ASSERT_EQ(2u, file.items.size());

  // Level 2 carries the lines about skipped items and unknown names. An empty log at the end means
  // the reader accepted each item the writer produced.
  LogCapture log({2});
  AgentBody firstRead;
  EXPECT_EQ("State", file.items[0].first);
  EXPECT_EQ("fresh", firstRead.ReadState(*file.items[0].second));
  ExpectSameState(fresh, firstRead);
  AgentBody secondRead;
  EXPECT_EQ("stand", secondRead.ReadState(*file.items[1].second));
  ExpectSameState(set, secondRead);
  // The set body had an acceleration of 1, 2, 3 when it was saved. It must not turn up in the body
  // read back.
  EXPECT_TRUE(IsUnknown(secondRead.acceleration));
  EXPECT_EQ("", log.Text());

  std::ostringstream again;
  // Saving the body just read under the name "stand" has to give the golden text again, so reading
  // and writing lose nothing between them.
  secondRead.SaveAgentState(again, "stand");
  EXPECT_EQ(ReadFixture("set.state"), again.str());
}

TEST(AgentBodyState, APartialBlockSetsOnlyWhatItGives) {
  AgentBody body;
  EXPECT_EQ("kick", body.ReadState(StateItems("(State (name kick) (NAO_HEAD_NECK (axis1 -30)))")));
  // The expected body starts wholly unknown and differs in one angle, so the comparison also shows
  // that nothing else was touched.
  AgentBody expected;
  expected.joints[NaoBot::NAO_HEAD_NECK].axes[Body::FIRST_AXIS].angle = -30;
  ExpectSameState(expected, body);

  AgentBody unnamed;
  // A block without a name item is still read, and ReadState then returns "none".
  EXPECT_EQ("none", unnamed.ReadState(StateItems("(State (Gyro 1 2 3))")));
  EXPECT_EQ(2, unnamed.gyroRate.y);
}

// Repeated items are merged value by value. The ankle's rate1 goes from 2 to 5 to 7, while axis1
// and axis2 keep 1 and 3 from the first item because the second does not mention them.
TEST(AgentBodyState, LaterItemsSetAgainWhatTheyGive) {
  AgentBody body;
  body.ReadState(StateItems(
      "(State (name a) (NAO_LEFT_ANKLE_FOOT (axis1 1) (rate1 2) (axis2 3)) (name b)"
      " (NAO_LEFT_ANKLE_FOOT (rate1 5) (rate2 6) (rate1 7))"
      " (LeftFootForce (Force 1 1 1)) (LeftFootForce (Center 2 2 2)))"));
  const Body::JointInfo& ankle = body.joints[NaoBot::NAO_LEFT_ANKLE_FOOT];
  EXPECT_EQ(1, ankle.Axis(Body::FIRST_AXIS));
  EXPECT_EQ(3, ankle.Axis(Body::SECOND_AXIS));
  EXPECT_EQ(7, ankle.Rate(Body::FIRST_AXIS));
  EXPECT_EQ(6, ankle.Rate(Body::SECOND_AXIS));
  // The two foot items give one vector each, and the later one does not clear what the earlier one
  // set.
  EXPECT_EQ(1, body.leftFootForce.x);
  EXPECT_EQ(2, body.leftFootCenter.x);
}

TEST(AgentBodyState, MalformedItemsAreSkippedWithALineAndTheRestIsRead) {
  struct Case {
    const char* name;
    const char* items;  // placed after a name item and a good joint item
    const char* line;   // the line expected at level 2
  };
  // Too few values, an unknown tag and an unknown joint name each give one line and no stored
  // value. TIME_DELAY is refused like an unknown name although the lookup knows it, since it has
  // no joint record to fill.
  const Case cases[] = {
      {"bare name", "(name)", "Skipped item name: needs 1 value, has 0"},
      {"short gyro", "(Gyro 1 2)", "Skipped item Gyro: needs 3 values, has 2"},
      {"bare gyro", "(Gyro)", "Skipped item Gyro: needs 3 values, has 0"},
      {"bare foot", "(LeftFootForce)", "Skipped item LeftFootForce: needs 1 value, has 0"},
      {"short centre", "(RightFootForce (Center 1))", "Skipped item Center: needs 3 values, has 1"},
      {"unknown foot tag", "(RightFootForce (Pressure 1 2 3))", "Unknown tag in FRP Pressure"},
      {"bare joint", "(NAO_HEAD_NECK)", "Skipped item NAO_HEAD_NECK: needs 1 value, has 0"},
      {"joint value missing", "(NAO_HEAD_NECK (axis1))", "Skipped item axis1: needs 1 value, has 0"},
      {"pause", "(TIME_DELAY (axis1 5))", "Joint not found: TIME_DELAY"},
      {"acceleration", "(Acceleration 1 2 3)", "Joint not found: Acceleration"},
      {"lower-case joint", "(nao_head_neck (axis1 5))", "Joint not found: nao_head_neck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log({2});
    AgentBody body;
    // Last, because a bare "(tag)" ends the list that holds it.
    const std::string text =
        std::string("(State (name ok) (NAO_NECK_TORSO (axis1 7)) ") + c.items + ")";
    // The name from the good item survives even the bare "(name)" case, which is skipped and does
    // not clear it.
    EXPECT_EQ("ok", body.ReadState(StateItems(text)));
    // Comparing the whole list of lines also fails when an item is reported twice or when a good
    // item draws a message.
    EXPECT_EQ(std::vector<std::string>{c.line}, log.Lines());
    EXPECT_EQ(7, body.joints[NaoBot::NAO_NECK_TORSO].Axis(Body::FIRST_AXIS));
    EXPECT_TRUE(IsUnknown(body.gyroRate));
    EXPECT_TRUE(IsUnknown(body.rightFootCenter));
    EXPECT_TRUE(IsUnknown(body.joints[NaoBot::NAO_HEAD_NECK].Axis(Body::FIRST_AXIS)));
  }
}

TEST(AgentBodyState, ReadingTracesTheStateAndTheFeet) {
  // Level 8 carries the reading trace. The foot's line is written once, with centre and force
  // together and no separator between the two vectors.
  LogCapture log({8});
  AgentBody body;
  body.ReadState(StateItems("(State (name s) (RightFootForce (Center 1 2 3) (Force 0 0 9)))"));
  EXPECT_EQ(
      "Reading new state...\n"
      "\tReading FRP for right foot: xyz( 1, 2, 3 )xyz( 0, 0, 9 )\n"
      "Reading finished for state: s\n",
      log.Text());
}
