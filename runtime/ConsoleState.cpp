/*
 * Keeps at most one state file open, at the path StateFilePath gives for the name.
 */
#include "runtime/ConsoleState.h"

#include <utility>

ConsoleState::ConsoleState(std::string prefix) : prefix(std::move(prefix)) {}

bool ConsoleState::OpenStateFile(const std::string& name) {
  if (stateFile.is_open()) stateFile.close();
  const std::string path = StateFilePath(name);
  // Opening for both reading and writing fails on a missing file instead of creating it, and keeps
  // existing content; only the fallback truncates.
  stateFile.open(path, std::ios::in | std::ios::out | std::ios::ate);
  if (!stateFile.is_open()) {
    stateFile.clear();
    stateFile.open(path, std::ios::out | std::ios::trunc);
  }
  return stateFile.is_open();
}
