#include "runtime/link/ParseTree.h"

#include "runtime/link/Printable.h"
#include "runtime/logging/Logger.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// What a failure shows of the text it failed on.
constexpr std::size_t SHOWN_BYTES = 80;

// A cut-short text is the usual fault of outside input; its log line names it, not the
// string library's bounds check.
char At(const std::string& text, unsigned position) {
  if (position >= text.size()) throw std::out_of_range("the text ends inside an expression");
  return text[position];
}

}  // namespace

void ParseTree::Parse(const std::string& text, unsigned& position) { ParseItems(text, position, 0); }

void ParseTree::ParseItems(const std::string& text, unsigned& position, int depth) {
  try {
    if (depth > MAX_DEPTH) {
      throw std::length_error("lists nested deeper than " + std::to_string(MAX_DEPTH));
    }
    while (position < text.size() && text[position] != ')') {
      bool openedList = false;
      if (text[position] == '(') {
        ++position;
        openedList = true;
      }
      // The checked access throws when the text ends inside a key or right after its
      // white space: the text was cut short.
      const unsigned keyStart = position;
      while (!IsSpace(At(text, position)) && text[position] != ')') ++position;
      std::string key = text.substr(keyStart, position - keyStart);
      while (IsSpace(At(text, position))) ++position;

      const char next = text[position];
      if (next == '(' || (openedList && next != ')')) {
        auto child = std::make_shared<ParseTree>();
        child->ParseItems(text, position, depth + 1);
        if (!child->valid) {
          valid = false;
          return;
        }
        items.emplace_back(std::move(key), std::move(child));
      } else {
        items.emplace_back(std::move(key), nullptr);
      }
      // Any white space parts items, as it ends a key: a file with Windows line ends
      // keeps a carriage return where the loader joined its lines, and taken as the start
      // of an empty key it would swallow everything after it.
      while (position < text.size() && IsSpace(text[position])) ++position;
    }
    ++position;
  } catch (const std::exception& e) {
    valid = false;
    MessageComposer(2) << "Parsing failed: " << e.what() << " in \"" << Printable(text, SHOWN_BYTES) << "\"";
  }
}

std::string ParseTree::LoadFileToString(const char* fileName) {
  std::ifstream in;
  if (fileName != nullptr) in.open(fileName);
  if (!in.is_open()) {
    MessageComposer(2) << "ParseTree loader: cannot open file " << fileName;
    return "";
  }
  std::string result;
  for (std::string line; std::getline(in, line);) {
    result.append(line, 0, line.find('/'));
    result += ' ';
  }
  // A directory opens like a file and fails only when read: without this it would load
  // as an empty file with no word said.
  if (in.bad()) {
    MessageComposer(2) << "ParseTree loader: cannot open file " << fileName;
    return "";
  }
  return result;
}

void ParseTree::Show(const std::string& indent) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    MessageComposer(0) << indent << i << "th Key is: " << items[i].first;
    if (items[i].second) items[i].second->Show(indent + "  ");
  }
}
