#pragma once

#include <cstddef>
#include <string>

/// Outside bytes as they may appear inside one log line: at most `maxBytes` of them,
/// with "..." after a cut; line breaks, quotes, backslashes, other control bytes and
/// non-ASCII bytes escaped (\r, \n, \", \\, \xNN).
std::string Printable(const std::string& bytes, std::size_t maxBytes);
