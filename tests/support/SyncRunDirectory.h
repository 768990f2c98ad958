#pragma once

#include "support/ProcessRunner.h"

#include <filesystem>
#include <string>

/// A copy of the program's run directory with the agent in sync mode, the working
/// directory for the object's life: the trainers' players load their postures from it.
class SyncRunDirectory {
 public:
  SyncRunDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::copy(std::string(VENDRIK_SOURCE_DIR) + "/run", dir_.Path(),
                          std::filesystem::copy_options::recursive);
    dir_.Write("options.cfg", "sync-mode = 1\n");
    std::filesystem::current_path(dir_.Path());
  }
  ~SyncRunDirectory() { std::filesystem::current_path(previous_); }
  SyncRunDirectory(const SyncRunDirectory&) = delete;
  SyncRunDirectory& operator=(const SyncRunDirectory&) = delete;

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};
