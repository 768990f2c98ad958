#include "runtime/console/ConsoleState.h"

#include <utility>

ConsoleState::ConsoleState(std::string prefix) : prefix(std::move(prefix)) {}

bool ConsoleState::OpenStateFile(const std::string& name) {
  if (stateFile.is_open()) stateFile.close();
  const std::string path = StateFilePath(name);
  stateFile.open(path, std::ios::in | std::ios::out | std::ios::ate);
  if (!stateFile.is_open()) {
    // Meant for a file that does not exist yet; appending creates it just the same, and
    // never empties a file that exists but could not be opened for reading.
    stateFile.clear();
    stateFile.open(path, std::ios::out | std::ios::app);
  }
  return stateFile.is_open();
}
