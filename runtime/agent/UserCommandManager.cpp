#include "runtime/agent/BaseAgent.h"

#include "runtime/console/ConsoleAgent.h"
#include "runtime/console/ConsoleLoop.h"
#include "runtime/console/CursesConsoleTerminal.h"

#include <functional>
#include <string>
#include <utility>

namespace {

// The agent as its console drives it. The console reads the body unlocked, through the
// world model's reads, while the perception thread writes it, as every reader does.
class AgentConsole : public ConsoleAgent {
 public:
  AgentConsole(BaseAgent& agent, std::function<void(const std::string&)> send)
      : agent_(agent), send_(std::move(send)) {}

  bool IsRunning() const override { return agent_.WM().running; }
  void Stop() override { agent_.Stop(); }
  void SetJointVelocity(NaoBot::Joint joint, float first, float second) override {
    agent_.SetJointVelocity(joint, first, second);
  }
  void SendRaw(const std::string& message) override { send_(message); }
  void SaveBodyState(std::ostream& out, const std::string& name) const override {
    agent_.WM().BodyNow().SaveAgentState(out, name);
  }

 private:
  BaseAgent& agent_;
  std::function<void(const std::string&)> send_;
};

}  // namespace

void BaseAgent::UserCommandManager() {
  // A raw line goes out at once, under the command lock like every send once the
  // action thread runs.
  AgentConsole console(*this, [this](const std::string& message) { SendNow(message); });
  CursesConsoleTerminal terminal;
  RunConsole(terminal, console);
}
