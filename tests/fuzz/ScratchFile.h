#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

/// A file for a fuzz target's inputs that leaves nothing behind: it is removed from
/// its directory as soon as it is made, and lives on through the descriptor kept open
/// until the process ends (also when a crash ends it). Path() names it for the
/// loaders under test; each Write replaces its contents.
class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/vendrik-fuzz-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) std::abort();
    unlink(name);
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }

  void Write(const void* data, std::size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
  }

 private:
  int fd_ = -1;
  std::string path_;
};
