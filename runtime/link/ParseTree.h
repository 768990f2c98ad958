#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

/// A parsed S-expression: an ordered list of (key, subtree) items. A list "(key a b)"
/// becomes an item whose key is the list's first word and whose subtree holds the
/// rest; a bare word is an item with a null subtree. Perceptions, motion files and
/// saved postures are all read this way, and their readers walk `items` directly.
///
/// A tree is built and read by one thread at a time; subtrees are shared pointers so
/// that a reader may keep a branch after the tree goes.
class ParseTree {
 public:
  using Item = std::pair<std::string, std::shared_ptr<ParseTree>>;

  /// Lists nested deeper than this make the parse fail: the parser recurses once per
  /// list, and outside input must not be able to exhaust the stack.
  static constexpr int MAX_DEPTH = 256;

  /// Cleared when parsing this tree or one of its subtrees failed.
  bool valid = true;
  /// In text order; the subtree is null for a plain atom.
  std::vector<Item> items;

  /// Parses from `position`, appending items, and leaves `position` one past the ')'
  /// that closes this level (or past the end). The caller starts with an empty tree at
  /// 0. A failure logs "Parsing failed: " at level 2, clears `valid` here and in every
  /// tree above, and keeps the items already appended.
  void Parse(const std::string& text, unsigned& position);

  /// The whole file as one line: each line cut before its first '/' (so "//" starts a
  /// comment) and followed by one blank. A file that cannot be opened gives "" and a
  /// level-2 line.
  static std::string LoadFileToString(const char* fileName);

  /// Logs the tree at level 0, one line per item, each level indented two more blanks.
  void Show(const std::string& indent) const;

 private:
  void ParseItems(const std::string& text, unsigned& position, int depth);
};
