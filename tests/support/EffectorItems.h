#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The names of a command frame's items, in order, when every item is "(name number)"
// with a finite number
// or a bare "(name)" such as "(syn)"; nothing when any item has another shape.
// (std::regex would do, but GCC warns inside it in the optimised sanitizer builds.)
inline std::optional<std::vector<std::string>> EffectorItems(const std::string& frame) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < frame.size()) {
    if (frame[at] != '(') return std::nullopt;
    const std::size_t end = frame.find_first_of(" )", at + 1);
    if (end == std::string::npos || end == at + 1) return std::nullopt;
    names.push_back(frame.substr(at + 1, end - at - 1));
    at = end;
    if (frame[at] == ' ') {
      const char* number = frame.c_str() + at + 1;
      char* stop = nullptr;
      const double value = std::strtod(number, &stop);
      if (stop == number || *stop != ')' || !std::isfinite(value)) return std::nullopt;
      at = static_cast<std::size_t>(stop - frame.c_str());
    }
    ++at;  // the closing parenthesis
  }
  return names;
}
