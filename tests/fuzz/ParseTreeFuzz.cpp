// Server frames reach the parser unchecked: any bytes up to the largest payload must
// parse or fail cleanly, never crash, hang or read outside the text.

#include "runtime/link/ParseTree.h"
#include "runtime/link/TextScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t MAX_PAYLOAD = 6000;

int Depth(const ParseTree& tree) {
  int deepest = 0;
  for (const ParseTree::Item& item : tree.items) {
    if (item.second) {
      const int below = 1 + Depth(*item.second);
      if (below > deepest) deepest = below;
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MAX_PAYLOAD) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  ParseTree tree;
  unsigned position = 0;
  tree.Parse(text, position);
  // Each level steps past at most one character beyond the end.
  if (position > text.size() + ParseTree::MAX_DEPTH + 2) std::abort();
  if (Depth(tree) > ParseTree::MAX_DEPTH + 1) std::abort();
  tree.Show("");

  // The scanners read the same text up to its first zero byte; every call moves on.
  for (const char* cursor = text.c_str(); *cursor != '\0';) {
    const char* before = cursor;
    Parse::parseFirstDouble(&cursor);
    if (cursor == before && *cursor != '\0') std::abort();
  }
  for (const char* cursor = text.c_str(); *cursor != '\0';) {
    const char* before = cursor;
    Parse::parseFirstInt(&cursor);
    if (cursor == before && *cursor != '\0') std::abort();
  }
  return 0;
}
