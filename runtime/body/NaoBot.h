#pragma once

#include "runtime/body/Body.h"

#include <map>
#include <string>
#include <vector>

/// The joints of the simulated Nao robot and their three names: the name in motion
/// files and saved postures, the effector name in commands to the server and the
/// perceptor name in perceptions. Everywhere else a joint is its `Joint` number.
/// The tables are constant; any thread may read them.
namespace NaoBot {

// A plain enumeration, not an enum class: the number indexes the body's joint records
// and every table below, and motion files and trajectories store it as an int.
enum Joint {
  NAO_HEAD_NECK = 0,  // head pitch, effector "he2"
  NAO_NECK_TORSO,     // neck turn, effector "he1"
  NAO_RIGHT_TORSO_SHOULDER,
  NAO_RIGHT_SHOULDER_UARM,
  NAO_RIGHT_UARM_ELBOW,
  NAO_RIGHT_ELBOW_LARM,
  NAO_RIGHT_TORSO_HIP1,
  NAO_RIGHT_HIP1_HIP2,
  NAO_RIGHT_HIP2_THIGH,
  NAO_RIGHT_THIGH_SHANK,
  NAO_RIGHT_SHANK_ANKLE,
  NAO_RIGHT_ANKLE_FOOT,
  NAO_LEFT_TORSO_SHOULDER,
  NAO_LEFT_SHOULDER_UARM,
  NAO_LEFT_UARM_ELBOW,
  NAO_LEFT_ELBOW_LARM,
  NAO_LEFT_TORSO_HIP1,
  NAO_LEFT_HIP1_HIP2,
  NAO_LEFT_HIP2_THIGH,
  NAO_LEFT_THIGH_SHANK,
  NAO_LEFT_SHANK_ANKLE,
  NAO_LEFT_ANKLE_FOOT,
  /// No joint: the pause of motion steps, and the answer to a name that is no joint.
  TIME_DELAY
};

/// Number of real joints; TIME_DELAY equals it.
constexpr int JOINT_COUNT = TIME_DELAY;

/// Type 1 is a hinge with one axis, 0 a joint with two axes.
constexpr int HINGE = 1;
constexpr int UNIVERSAL = 0;

/// Names in motion files and in State blocks.
inline constexpr const char* JointName[JOINT_COUNT] = {
    "NAO_HEAD_NECK",           "NAO_NECK_TORSO",          "NAO_RIGHT_TORSO_SHOULDER",
    "NAO_RIGHT_SHOULDER_UARM", "NAO_RIGHT_UARM_ELBOW",    "NAO_RIGHT_ELBOW_LARM",
    "NAO_RIGHT_TORSO_HIP1",    "NAO_RIGHT_HIP1_HIP2",     "NAO_RIGHT_HIP2_THIGH",
    "NAO_RIGHT_THIGH_SHANK",   "NAO_RIGHT_SHANK_ANKLE",   "NAO_RIGHT_ANKLE_FOOT",
    "NAO_LEFT_TORSO_SHOULDER", "NAO_LEFT_SHOULDER_UARM",  "NAO_LEFT_UARM_ELBOW",
    "NAO_LEFT_ELBOW_LARM",     "NAO_LEFT_TORSO_HIP1",     "NAO_LEFT_HIP1_HIP2",
    "NAO_LEFT_HIP2_THIGH",     "NAO_LEFT_THIGH_SHANK",    "NAO_LEFT_SHANK_ANKLE",
    "NAO_LEFT_ANKLE_FOOT"};

/// Effector names in commands to the server. The head comes pitch first, so the
/// order is not the effector numbering.
inline constexpr const char* JointEffector[JOINT_COUNT] = {
    "he2",  "he1",  "rae1", "rae2", "rae3", "rae4", "rle1", "rle2", "rle3", "rle4", "rle5",
    "rle6", "lae1", "lae2", "lae3", "lae4", "lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};

/// Every Nao joint is a hinge.
inline constexpr int JointType[JOINT_COUNT] = {
    HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE,
    HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE, HINGE};

using JointMap = std::map<std::string, Joint>;

/// Makes the vector exactly JOINT_COUNT records long (new records are unknown, with
/// limits -360 and 360) and sets the axis-0 limits of all of them from the joint table.
/// Existing records keep their angles, rates and axis-1 limits.
void FillJointInfos(std::vector<Body::JointInfo>& joints);

/// Inserts the 22 (joint name, number) pairs, unless the map already holds anything.
void FillJointNameMap(JointMap& map);

/// Inserts the 22 (perceptor name, number) pairs, unless the map already holds anything.
void FillJointPerceptorMap(JointMap& map);

}  // namespace NaoBot
