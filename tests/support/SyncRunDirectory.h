#pragma once

#include "support/InDirectory.h"
#include "support/ProcessRunner.h"

#include <filesystem>
#include <string>

/// A copy of the program's run directory with the agent in sync mode, the working
/// directory for the object's life: the trainers' players load their postures from it.
class SyncRunDirectory {
 public:
  SyncRunDirectory() : in_(Filled(dir_)) {}

 private:
  static std::string Filled(TempDir& dir) {
    std::filesystem::copy(std::string(VENDRIK_SOURCE_DIR) + "/run", dir.Path(),
                          std::filesystem::copy_options::recursive);
    dir.Write("options.cfg", "sync-mode = 1\n");
    return dir.Path();
  }

  TempDir dir_;
  InDirectory in_;  // after dir_: leaves it before it is removed
};
