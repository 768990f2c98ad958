#include "runtime/BaseAgent.h"

#include "runtime/Logger.h"

// The console arrives with its own change; until then asking for it only says so, and
// the agent plays on without it.
void BaseAgent::UserCommandManager() { Log.log(2, std::string("The console is not part of this build yet")); }
