#pragma once

#include "runtime/body/NaoBot.h"

#include <ostream>

/// Appends one joint-velocity effector command, "(" effector " " v1 ")", to `out`, in
/// the number format `out` is set to. The agent's command buffer and every motion
/// system's command stream write their joint commands through this one function, so
/// the server sees one syntax. A second value is written only for a two-axis joint;
/// a hinge given a second value other than 0 (NaN included) logs at level 2 and sends
/// one value. Joints outside 0..21 are refused with a level-2 line and nothing is
/// written; a non-finite velocity is logged at level 2 and sent as 0, because the
/// server cannot read "inf" or "nan". Returns whether a command was written.
///
/// Any thread may call it; the caller guards `out`.
bool AppendJointVelocity(std::ostream& out, NaoBot::Joint joint, float v1, float v2);
