/*
 * Supplies the Nao's joint limits and the two maps from text to joint number. The tables are all
 * in the order of the Joint enumeration, so an entry's position is its joint number.
 */
#include "runtime/body/NaoBot.h"

namespace NaoBot {
namespace {

// Perceptor names have no table of their own: only the perceptor map needs them.
constexpr const char* JOINT_PERCEPTOR[JOINT_COUNT] = {
    "hj2",  "hj1",  "raj1", "raj2", "raj3", "raj4", "rlj1", "rlj2", "rlj3", "rlj4", "rlj5",
    "rlj6", "laj1", "laj2", "laj3", "laj4", "llj1", "llj2", "llj3", "llj4", "llj5", "llj6"};

struct Limits {
  float minAngle;  // degrees
  float maxAngle;
};

// Entry 9, for example, lets NAO_RIGHT_THIGH_SHANK range from -130 to 1 degrees.
constexpr Limits FIRST_AXIS_LIMITS[JOINT_COUNT] = {
    {-45, 45},   {-120, 120}, {-120, 120}, {-95, 1},  {-120, 120}, {-1, 90},
    {-90, 1},    {-45, 25},   {-25, 100},  {-130, 1}, {-45, 75},   {-25, 45},
    {-120, 120}, {-1, 95},    {-120, 120}, {-90, 1},  {-90, 1},    {-25, 45},
    {-25, 100},  {-130, 1},   {-45, 75},   {-45, 25}};

// Taking the array by reference fixes its length, so a table of another size does not compile.
void FillMap(JointMap& map, const char* const (&names)[JOINT_COUNT]) {
  if (!map.empty()) return;
  for (int j = 0; j < JOINT_COUNT; ++j) map.emplace(names[j], static_cast<Joint>(j));
}

}  // namespace

void FillJointInfos(std::vector<Body::JointInfo>& joints) {
  // A longer vector is cut to 22 records as well.
  joints.resize(JOINT_COUNT, Body::JointInfo{});
  for (int j = 0; j < JOINT_COUNT; ++j) {
    joints[j].axes[Body::FIRST_AXIS].minAngle = FIRST_AXIS_LIMITS[j].minAngle;
    joints[j].axes[Body::FIRST_AXIS].maxAngle = FIRST_AXIS_LIMITS[j].maxAngle;
  }
}

void FillJointNameMap(JointMap& map) { FillMap(map, JointName); }

void FillJointPerceptorMap(JointMap& map) { FillMap(map, JOINT_PERCEPTOR); }

}  // namespace NaoBot
