/*
 * Keeps postures and their names in step by index, so names resolve to numbers and numbers back to
 * names.
 */
#include "motion/AgentBodyStates.h"

#include "runtime/logging/Exception.h"

void AgentBodyStates::LoadState(const ParseTree* block) {
  AgentBody body;
  const std::string name = body.ReadState(block != nullptr ? *block : ParseTree());
  // Must precede the push_back: the size is then the new posture's index, 2 when two are loaded.
  stateNumbers[name] = static_cast<int>(bodies.size());
  bodies.push_back(body);
  stateNames.push_back(name);
}

int AgentBodyStates::GetStateNumber(const std::string& name) const {
  const auto found = stateNumbers.find(name);
  if (found == stateNumbers.end()) throw Exception("State not found: " + name);
  return found->second;
}

std::string AgentBodyStates::StateName(int number) const {
  // LoadState adds one name per posture, repeated or not, so this size bounds the posture numbers
  // too.
  if (number < 0 || static_cast<std::size_t>(number) >= stateNames.size()) {
    return std::to_string(number);
  }
  return stateNames[number];
}
