/*
 * Gives an engine behaviour its name, its two parameters and a log line for each run.
 */
#include "player/BehaviorBase.h"

#include "runtime/logging/Logger.h"

#include <string>

BehaviorBase::BehaviorBase(const char* name) : xabsl::BasicBehavior(name) {}

BehaviorBase::BehaviorBase(const BehaviorBase& other) : xabsl::BasicBehavior(other.getName()) {}

void BehaviorBase::execute() { MessageComposer(19) << "Running behavior " << getName(); }

void BehaviorBase::registerParameters() {
  const std::string name = getName();
  // The joined name is a temporary string: the pointer from c_str() holds only until this call
  // returns.
  if (parameters.decimal().count("gain") == 0) parameters.registerDecimal((name + ".gain").c_str(), gain);
  if (parameters.boolean().count("wait") == 0) parameters.registerBoolean((name + ".wait").c_str(), wait);
}
