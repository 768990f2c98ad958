/*
 * Maps a body part and a joint number to a joint, using one table row per part.
 */
#include "runtime/console/JointSelection.h"

namespace JointSelection {

namespace {

struct PartRange {
  NaoBot::Joint first;
  int highestNumber;
};

// Indexed by Part.
constexpr PartRange PARTS[] = {
    {NaoBot::NAO_HEAD_NECK, 2},
    {NaoBot::NAO_LEFT_TORSO_SHOULDER, 4},
    {NaoBot::NAO_RIGHT_TORSO_SHOULDER, 4},
    {NaoBot::NAO_LEFT_TORSO_HIP1, 6},
    {NaoBot::NAO_RIGHT_TORSO_HIP1, 6},
};

bool IsPart(Part part) { return part >= NECK && part <= RIGHT_LEG; }

}  // namespace

int HighestJointNumber(Part part) { return IsPart(part) ? PARTS[part].highestNumber : 0; }

NaoBot::Joint GetJoint(Part part, int number) {
  // A value that is no part has highest number 0, so every number fails here and the table is not
  // indexed. For LEFT_LEG, 3 gives 16 + 3 - 1 = 18.
  if (number < 1 || number > HighestJointNumber(part)) return NaoBot::TIME_DELAY;
  return static_cast<NaoBot::Joint>(PARTS[part].first + number - 1);
}

}  // namespace JointSelection
