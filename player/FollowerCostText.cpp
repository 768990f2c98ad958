#include "player/FollowerCostText.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

std::string FollowerCostText(float cost) {
  // A stream of its own: the agent's command stream turns to two fixed decimals at the
  // first beam, which would send 346.00.
  std::ostringstream text;
  text.precision(17);
  text << static_cast<double>(std::roundf(cost * 100.0f));
  return text.str();
}

std::optional<float> ReadFollowerCostText(const std::string& text) {
  if (text == "inf") return std::numeric_limits<float>::infinity();
  // strtod would also skip leading blanks and take "nan", "infinity" and a sign.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 ||
      value > std::numeric_limits<float>::max()) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}
