#pragma once

#include "runtime/body/NaoBot.h"

/// How the console names a joint: a part of the body and a joint number counted from 1
/// within that part. The agent base offers the same mapping as `BaseAgent::Part` and
/// `BaseAgent::GetJoint`. Constant tables; any thread may call these.
namespace JointSelection {

// A fixed underlying type, so that any int converts to a Part without undefined
// behaviour and the look-up can refuse it.
enum Part : int { NECK = 0, LEFT_HAND = 1, RIGHT_HAND = 2, LEFT_LEG = 3, RIGHT_LEG = 4 };

/// The highest joint number the part accepts (2 for the neck, 4 for a hand, 6 for a
/// leg); 0 for a value that is no part.
int HighestJointNumber(Part part);

/// The joint that number `number` of the part names: the part's first joint (neck 0,
/// left hand 12, right hand 2, left leg 16, right leg 6) plus number - 1.
/// NaoBot::TIME_DELAY (no joint) for a value that is no part, or a number outside
/// 1 to HighestJointNumber(part), which would name a joint of another part or none.
NaoBot::Joint GetJoint(Part part, int number);

}  // namespace JointSelection
