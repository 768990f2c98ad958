#pragma once

#include "runtime/link/ParseTree.h"

#include <string>

/// Reading the items of a parsed motion file. An item such as (Type runonce) is a key
/// with a subtree; its value is the key of the subtree's first element. Motion files are
/// outside input, so an item may come bare, with no subtree or an empty one: these
/// helpers answer "no value" then instead of reading past the end.

/// The subtree of an item, or null when the item is bare.
inline const ParseTree* ItemList(const ParseTree::Item& item) {
  return item.second && !item.second->items.empty() ? item.second.get() : nullptr;
}

/// The value of an item, or null when the item is bare.
inline const std::string* ItemValue(const ParseTree::Item& item) {
  const ParseTree* list = ItemList(item);
  return list != nullptr ? &list->items.front().first : nullptr;
}

/// Motion-file text echoed in an error line is cut to this many characters.
inline std::string ClipForLog(const std::string& text) { return text.substr(0, 80); }
