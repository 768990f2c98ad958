/*
 * Drives the console as a loop: read a key, collect a typed line if that key has a prompt, turn
 * both into a reply, then make the reply's calls. Handling a key only describes what is wanted;
 * the agent is called from here. Both loops test whether the agent is running before each key read
 * and start over on a read that timed out, so a stop from another thread ends them.
 */
#include "runtime/console/ConsoleLoop.h"

#include "runtime/console/ConsoleKeys.h"
#include "runtime/logging/Logger.h"

#include <exception>

#include <curses.h>

namespace {

bool IsEnter(int key) { return key == '\n' || key == '\r' || key == KEY_ENTER; }
bool IsBackspace(int key) { return key == KEY_BACKSPACE || key == 127 || key == '\b'; }
bool IsPrintable(int key) { return key >= ' ' && key <= '~'; }

// Makes the calls a key asked for, then shows its text.
void CarryOut(const ConsoleReply& reply, ConsoleState& state, ConsoleAgent& agent,
              ConsoleTerminal& terminal) {
  if (reply.velocity) {
    agent.SetJointVelocity(reply.velocity->joint, reply.velocity->first, reply.velocity->second);
  }
  if (reply.send) agent.SendRaw(*reply.send);
  std::string text = reply.text;
  // The save's result line goes ahead of the reply's own text.
  if (reply.saveName) text = SaveConsoleState(state, agent, *reply.saveName) + text;
  if (!text.empty()) terminal.Print(text);
  // Comes last, so that the reply's text is printed before the agent is told to stop.
  if (reply.stop) agent.Stop();
}

void RunKeys(ConsoleTerminal& terminal, ConsoleAgent& agent, ConsoleState& state) {
  terminal.Print(StartConsole(state));
  while (agent.IsRunning()) {
    const int key = terminal.ReadKey();
    if (key == ConsoleTerminal::NO_KEY) continue;
    std::string line;
    if (const char* prompt = ConsolePrompt(key)) {
      terminal.Print(prompt);
      std::optional<std::string> typed = ReadConsoleLine(terminal, agent);
      // The agent stopped in mid-line: the key is dropped unhandled, along with what was typed.
      if (!typed) break;
      line = *typed;
    }
    CarryOut(HandleConsoleKey(state, key, line), state, agent, terminal);
  }
}

}  // namespace

void RunConsole(ConsoleTerminal& terminal, ConsoleAgent& agent, const std::string& prefix) {
  try {
    // Closes the state file when the console ends, however it ends.
    ConsoleState state(prefix);
    // An exception from here destroys the state first, so the file is closed before the handlers
    // below log.
    RunKeys(terminal, agent, state);
  } catch (const std::exception& e) {
    MessageComposer(2) << "A bad thing happened in the console: " << e.what();
  } catch (...) {
    MessageComposer(2) << "A bad thing happened in the console :( ";
  }
}

std::optional<std::string> ReadConsoleLine(ConsoleTerminal& terminal, const ConsoleAgent& agent) {
  std::string line;
  while (agent.IsRunning()) {
    const int key = terminal.ReadKey();
    if (key == ConsoleTerminal::NO_KEY) continue;
    if (IsEnter(key)) {
      terminal.Print("\n");
      return line;
    }
    if (IsBackspace(key)) {
      // On an empty line nothing is echoed, or the prompt itself would be erased.
      if (!line.empty()) {
        line.pop_back();
        terminal.Print("\b \b");
      }
    } else if (IsPrintable(key) && line.size() < MAX_CONSOLE_LINE) {
      line.push_back(static_cast<char>(key));
      terminal.Print(std::string(1, static_cast<char>(key)));
    }
  }
  return std::nullopt;
}

std::string SaveConsoleState(ConsoleState& state, const ConsoleAgent& agent,
                             const std::string& name) {
  // A failed save does not stick to the stream: the next one tries again, and on a
  // state file that is not open it fails again, as it should.
  state.stateFile.clear();
  agent.SaveBodyState(state.stateFile, name);
  // Pushes buffered text out now, so that a write error shows in the test below.
  state.stateFile.flush();
  if (!state.stateFile) return "ERROR: cannot write state " + name + "\n";
  return "Saving agent state: " + name + "\n";
}
