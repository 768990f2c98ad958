#pragma once

#include "runtime/body/NaoBot.h"

#include <ostream>
#include <string>

/// The agent as the console drives it. The agent base implements it over its world
/// model, command buffer and link; tests implement it with fakes. Called on the
/// console thread only.
class ConsoleAgent {
 public:
  virtual ~ConsoleAgent() = default;

  /// Whether the agent still runs; the console ends once this turns false.
  virtual bool IsRunning() const = 0;
  /// Stops the whole agent.
  virtual void Stop() = 0;
  /// Queues a joint-velocity command for the next message to the server.
  virtual void SetJointVelocity(NaoBot::Joint joint, float first, float second) = 0;
  /// Sends the text to the server as one message at once.
  virtual void SendRaw(const std::string& message) = 0;
  /// Appends the State block of the body's current state, named `name`, to `out`.
  virtual void SaveBodyState(std::ostream& out, const std::string& name) const = 0;
};
