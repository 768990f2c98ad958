/*
 * Turns raw bytes into text that stays on one log line, escaping byte by byte after cutting the
 * input, so the result can be longer than maxBytes.
 */
#include "runtime/link/Printable.h"

std::string Printable(const std::string& bytes, std::size_t maxBytes) {
  static const char* const HEX = "0123456789abcdef";
  std::string shown;
  const std::size_t count = bytes.size() < maxBytes ? bytes.size() : maxBytes;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (u >= 0x20 && u < 0x7f) {
      shown += c;
    } else {
      shown += "\\x";
      // Indexed through the unsigned value, since a negative char would index before the table;
      // byte 0xE9 becomes \xe9.
      shown += HEX[u >> 4];
      shown += HEX[u & 15];
    }
  }
  if (count < bytes.size()) shown += "...";
  return shown;
}
