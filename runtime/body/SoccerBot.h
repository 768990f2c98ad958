#pragma once

#include <map>
#include <string>

/// A second robot model of 14 joints, some with two axes. Nothing plays it; it is kept
/// beside the Nao model with the same tables and name maps.
namespace SoccerBot {

enum Joint {
  RIGHT_ARM_BASE = 0,
  RIGHT_ARM_TOP,
  RIGHT_ARM_MIDDLE,
  RIGHT_LEG_BASE,
  RIGHT_LEG_TOP,
  RIGHT_LEG_MIDDLE,
  RIGHT_LEG_FOOT,
  LEFT_ARM_BASE,
  LEFT_ARM_TOP,
  LEFT_ARM_MIDDLE,
  LEFT_LEG_BASE,
  LEFT_LEG_TOP,
  LEFT_LEG_MIDDLE,
  LEFT_LEG_FOOT
};

constexpr int JOINT_COUNT = LEFT_LEG_FOOT + 1;

inline constexpr const char* JointName[JOINT_COUNT] = {
    "RIGHT_ARM_BASE", "RIGHT_ARM_TOP",   "RIGHT_ARM_MIDDLE", "RIGHT_LEG_BASE",
    "RIGHT_LEG_TOP",  "RIGHT_LEG_MIDDLE", "RIGHT_LEG_FOOT",  "LEFT_ARM_BASE",
    "LEFT_ARM_TOP",   "LEFT_ARM_MIDDLE", "LEFT_LEG_BASE",    "LEFT_LEG_TOP",
    "LEFT_LEG_MIDDLE", "LEFT_LEG_FOOT"};

inline constexpr const char* JointEffector[JOINT_COUNT] = {
    "rae1_2", "rae3", "rae4", "rle1", "rle2_3", "rle4", "rle5_6",
    "lae1_2", "lae3", "lae4", "lle1", "lle2_3", "lle4", "lle5_6"};

/// 1 for a hinge, 0 for a joint with two axes.
inline constexpr int JointType[JOINT_COUNT] = {0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0};

using JointMap = std::map<std::string, Joint>;

/// Inserts the 14 (joint name, number) pairs, unless the map already holds anything.
void FillJointNameMap(JointMap& map);

/// Inserts the 14 (perceptor name, number) pairs, unless the map already holds anything.
void FillJointPerceptorMap(JointMap& map);

}  // namespace SoccerBot
