#pragma once

#include "support/ProcessRunner.h"

#include <string>
#include <vector>

/// The smallest run directory a player starts from without a complaint: formations
/// 2, 3 and 4, a state-based set with the actions "reset" and "walk", and one tiny
/// trajectory file for each of the 18 trajectory names the player binds ("Walk" and
/// "TurnRight" continuous). Written into `dir`, relative paths as the player reads them.
void WritePlayerFiles(const TempDir& dir);

/// The trajectory names the player binds, in the order of the trajectory list.
const std::vector<std::string>& PlayerTrajectoryNames();

/// A trajectory file: `name`, `rows` rows of 20 angles (degrees) all equal to
/// `angle`, a zero bias line.
std::string TinyTrajectory(const std::string& name, int rows, bool continuous, double angle = 0);

/// The formation block of the worked example: formation 2, six home positions, types
/// 1 2 3 4 4 5, type 2 with attrX 0.5, attrY 0.25, minX -9 and maxX 0.
std::string ExampleFormationBlock();
