/*
 * Builds the two name maps of the 14-joint model, each from a table whose positions are the joint
 * numbers.
 */
#include "runtime/body/SoccerBot.h"

namespace SoccerBot {
namespace {

constexpr const char* JOINT_PERCEPTOR[JOINT_COUNT] = {
    "raj1_2", "raj3", "raj4", "rlj1", "rlj2_3", "rlj4", "rlj5_6",
    "laj1_2", "laj3", "laj4", "llj1", "llj2_3", "llj4", "llj5_6"};

// A map that already has entries is left alone, so a second call changes nothing.
void FillMap(JointMap& map, const char* const (&names)[JOINT_COUNT]) {
  if (!map.empty()) return;
  for (int j = 0; j < JOINT_COUNT; ++j) map.emplace(names[j], static_cast<Joint>(j));
}

}  // namespace

void FillJointNameMap(JointMap& map) { FillMap(map, JointName); }

void FillJointPerceptorMap(JointMap& map) { FillMap(map, JOINT_PERCEPTOR); }

}  // namespace SoccerBot
