#include "runtime/agent/BaseAgent.h"

#include "runtime/body/JointCommand.h"
#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"
#include "runtime/logging/Timing.h"

#include <iomanip>

namespace {

const char* const SCENE_MESSAGE = "(scene rsg/agent/nao/nao.rsg)";

}  // namespace

BaseAgent::BaseAgent() : worldModel(&connection), behaviorEngine(&Timing::getCurrentSystemTime) {}

BaseAgent::~BaseAgent() {
  if (threads.size() == 0) return;  // never started
  try {
    StopAndJoin();
  } catch (const std::exception& e) {
    MessageComposer(2) << "Stopping the agent's threads failed: " << e.what();
  }
}

void BaseAgent::Connect(const rcss::net::Addr& address) { connection.Connect(address); }

void BaseAgent::ReConnect() { connection.Reconnect(); }

void BaseAgent::Initialize(bool console) {
  // Taken before the perception thread exists, so the first perception cannot slip by
  // between the scene message and the wait for its answer.
  const auto beforeScene = worldModel.SenseCount();
  // A dropped frame gets no broadcast and so no action cycle; in sync mode the server
  // would wait for its "(syn)" for ever, so the perception thread answers it alone.
  worldModel.droppedFrameHandler = [this] {
    if (syncMode) SendNow("(syn)");
  };
  threads.create_thread([this] { worldModel.Sense(); });
  try {
    SendNow(SCENE_MESSAGE);
    // A sync-mode server counts a new robot as answered for its first five cycles, but
    // counts them from the connection. When they are over before the robot is built,
    // the server waits for this robot's "(syn)" before it sends the first perception,
    // with no time-out; so in sync mode the wait for it says "(syn)" every 20 ms.
    while (!worldModel.WaitForSenseAfter(beforeScene, 0.02)) {
      if (syncMode) SendNow("(syn)");
    }
    // A peer that closes before its first perception, or sends no frames at all, is
    // not a server to play with: a start that ends there failed.
    if (auto failure = worldModel.LinkFailure()) throw Exception(*failure);
    // The init answers the first perception, with a "(syn)" in sync mode: with other
    // robots keeping the server stepping fast, the five cycles can be over by the time
    // the first perception goes out, and the server then waits for its "(syn)". A
    // server still counting may have sent more perceptions meanwhile; the action loop
    // answers the latest of them.
    actionStartMark_ = beforeScene + 1;
    SendNow(syncMode ? InitMessage() + "(syn)" : InitMessage());
    if (console) threads.create_thread([this] { UserCommandManager(); });
    threads.create_thread([this] { ActionManagementLoop(); });
  } catch (...) {
    StopAndJoin();
    throw;
  }
}

void BaseAgent::Run(bool console) {
  Initialize(console);
  try {
    while (worldModel.running) {
      worldModel.WaitForNewSense();
      Think();
    }
  } catch (...) {
    // The player must not be destroyed under running threads.
    StopAndJoin();
    throw;
  }
  Log.log(2, std::string("Wm is not active any more"));
  Finalize();
  // A close after play is the normal end; a link broken by what arrived is not.
  if (auto failure = worldModel.LinkFailure()) throw Exception(*failure);
}

void BaseAgent::Finalize() { threads.join_all(); }

void BaseAgent::Stop() {
  worldModel.StopSense();
  // The perception thread may wait in a receive for a server that never sends again (a
  // sync-mode server frozen by another player): only the link can end that wait. The
  // sending side stays open for the action loop's last cycle.
  connection.ShutdownReading();
}

void BaseAgent::StopAndJoin() {
  Stop();
  // Only on the way out after an error: the link is of no use any more, and the server
  // learns at once that this player is gone.
  connection.Shutdown();
  Finalize();
}

void BaseAgent::RegisterActionSystem(ActionSystem* system) { actionManager.RegisterActionSystem(system); }

bool BaseAgent::SetActionType(const char* name, const ActionTypeBase& type) {
  return actionManager.SetActionType(name, type);
}

ActionTypeBase BaseAgent::ActionType(const char* name) { return actionManager.ActionType(name); }

ActionTypeBase BaseAgent::GetRunningAction() { return actionManager.GetRunningAction(); }

std::uint64_t BaseAgent::SetAction(const ActionTypeBase& action) {
  boost::mutex::scoped_lock lock(actionMutex);
  pendingAction.type = action.type;
  pendingAction.systemId = action.systemId;
  pendingAction.forward = action.forward;
  // Taken here rather than when the action thread takes the request: a requester that
  // sets another gain for its next request must not change this one's.
  pendingGain_ = TrajectoryAction::gain;
  pendingNumber_ = ++requestCount_;
  return pendingNumber_;
}

void BaseAgent::StopAction() {
  Log.log(10, std::string("going to stop actions "));
  actionManager.Stop();
  boost::mutex::scoped_lock lock(actionMutex);
  pendingAction.systemId = -1;
}

void BaseAgent::Say(const std::string& message) {
  boost::mutex::scoped_lock lock(commandMutex);
  commandStream << "(say " << message << ")";
}

void BaseAgent::Beam(float x, float y, float rotation) {
  boost::mutex::scoped_lock lock(commandMutex);
  // Stays in force for every later number in the buffer, joint velocities included.
  commandStream << std::fixed << std::setprecision(2);
  commandStream << "(beam " << x << " " << y << " " << rotation << ")";
}

void BaseAgent::Beam(Vector2D position, float rotation) { Beam(position.x, position.y, rotation); }

void BaseAgent::SetJointVelocity(NaoBot::Joint joint, float v1, float v2) {
  boost::mutex::scoped_lock lock(commandMutex);
  AppendJointVelocity(commandStream, joint, v1, v2);
}

void BaseAgent::AddCommands(const std::string& text) {
  boost::mutex::scoped_lock lock(commandMutex);
  commandStream << text;
}

void BaseAgent::SendCommands() {
  boost::mutex::scoped_lock lock(commandMutex);
  if (syncMode) commandStream << "(syn)";
  const std::string text = commandStream.str();
  if (text.empty()) return;
  connection.Send(text);
  // Emptying keeps the number format a beam may have set.
  commandStream.str("");
  commandStream.clear();
}

void BaseAgent::ResetAgent(float x, float y, float rotation) {
  ReConnect();
  SendNow(SCENE_MESSAGE);
  SendNow(InitMessage());
  Beam(x, y, rotation);
}

void BaseAgent::SendNow(const std::string& message) {
  boost::mutex::scoped_lock lock(commandMutex);
  connection.Send(message);
}

std::string BaseAgent::InitMessage() const {
  return "(init (unum " + std::to_string(0) + ")(teamname " + worldModel.teamName + "))";
}

void BaseAgent::ActionManagementLoop() {
  Log.log(7, std::string("Starting Action Manager..."));
  // A sync-mode server waits for a "(syn)" after its latest perception, with no time-out.
  // So the loop waits on the perception count, not for the next broadcast: a perception
  // announced while a cycle runs is acted on right after it. Perceptions that piled up
  // meanwhile share one cycle, sent after the latest of them: at most one frame per
  // perception, and never a perception left without an answer.
  std::uint64_t handled = actionStartMark_;
  // A motion system's failure ends the acting, not the sending: a silent agent would
  // freeze a sync-mode server for every player, and the deciding thread's beams and
  // messages would pile up in the buffer for the rest of the run.
  bool acting = true;
  try {
    while (worldModel.running) {
      worldModel.WaitForSenseAfter(handled);
      handled = worldModel.SenseCount();
      Log.log(0, std::string("Acting!"));
      if (acting) acting = ActOneCycle();
      SendCommands();
    }
  } catch (const std::exception& e) {
    MessageComposer(2) << "A bad thing happened in the ActManager: " << e.what();
  } catch (...) {
    Log.log(2, std::string("A bad thing happened in the ActManager :( "));
  }
  Log.log(7, std::string("Action Manager finished!"));
}

bool BaseAgent::ActOneCycle() {
  try {
    ActionRequest request;
    {
      boost::mutex::scoped_lock lock(actionMutex);
      if (pendingAction.systemId != -1) {
        request = ActionRequest{pendingAction, pendingGain_, pendingNumber_};
        pendingAction.systemId = -1;
      }
    }
    if (request.action.systemId != -1) {
      actionManager.SetNextAction(request);
      handedRequest_ = request.number;
    }

    const std::string text = actionManager.Act();
    boost::mutex::scoped_lock lock(commandMutex);
    commandStream << text;
    return true;
  } catch (const std::exception& e) {
    MessageComposer(2) << "A bad thing happened in the ActManager: " << e.what();
  } catch (...) {
    Log.log(2, std::string("A bad thing happened in the ActManager :( "));
  }
  return false;
}
