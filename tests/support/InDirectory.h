#pragma once

#include <filesystem>
#include <string>

/// Makes `path` the working directory for the object's life: the player reads its files
/// from the working directory when it is built.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};
