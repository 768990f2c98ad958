#pragma once

#include <optional>
#include <string>

/// The number of the ball-follower cost message, as it goes over the air: the cost
/// (metres) times 100, rounded to a whole number. Every build writes and reads it the
/// same way, since players of different builds share a team.

/// The cost times 100, rounded half away from zero in single precision, written as a
/// double with 17 significant digits: plain digits for the whole numbers that occur,
/// "inf" for a ball never seen.
std::string FollowerCostText(float cost);

/// The number of a heard cost message, the text after its key: a finite number that is
/// not negative, or "inf". Anything else (nothing, a sign, trailing letters, "nan") is
/// no cost, and the message is skipped.
std::optional<float> ReadFollowerCostText(const std::string& text);
