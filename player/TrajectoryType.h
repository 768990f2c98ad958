#pragma once

/// The trajectory action types by name: the slots of the trajectory system that the
/// player binds from its action-name table (BasePlayer::TBActionType), for the skills
/// that request them.
namespace TrajectoryType {
constexpr int WALK = 0;
constexpr int TURN_RIGHT = 1;
constexpr int U_TURN_RIGHT = 2;
constexpr int SIDE_RIGHT = 3;
constexpr int KICK_LEFT = 4;
constexpr int KICK_RIGHT = 5;
constexpr int KICK_SIDE_RIGHT = 6;
constexpr int KICK_SIDE_LEFT = 7;
constexpr int STAND_BACK = 8;
constexpr int STAND_FRONT = 9;
constexpr int ZERO = 10;
constexpr int IDLE = 11;
constexpr int BIAS = 12;
constexpr int STRAIGHT = 13;
constexpr int CROSS = 14;
constexpr int FALL_RIGHT = 15;
constexpr int FALL_LEFT = 16;
constexpr int KICK_START = 17;
}  // namespace TrajectoryType
