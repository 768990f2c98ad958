#pragma once

#include <ios>
#include <string>

/// How a server link ended, raised by ConnectionManager::Receive. It is the standard
/// stream failure, so code that catches that still does, but its text names what was
/// received instead of the stream library's words.
class LinkError : public std::ios_base::failure {
 public:
  enum class Kind {
    CLOSED,  // the peer closed the connection between two frames (or reset it)
    BROKEN   // what arrived is no frame: cut short inside one, or no length at all
  };

  LinkError(Kind kind, const std::string& message)
      : std::ios_base::failure(message), kind_(kind), message_(message) {}

  Kind kind() const { return kind_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Kind kind_;
  std::string message_;
};
