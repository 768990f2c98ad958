#include "runtime/world/WorldModelCore.h"

#include "runtime/link/ConnectionManager.h"
#include "runtime/logging/Logger.h"

#include <exception>

void WorldModelCore::Sense() {
  RestartClock();
  running = true;
  try {
    while (running) {
      MessageComposer(0) << "Reading wait...";
      // Blocks until a frame arrives; empty for an oversized frame or while reconnecting.
      const std::string message = connection->Receive();
      if (HandlePerception(message)) {
        MessageComposer(0) << "Notify";
        Announce();
      } else if (droppedFrameHandler && !connection->IsReconnecting()) {
        droppedFrameHandler();
      }
    }
  } catch (const std::exception& e) {
    MessageComposer(2) << "Oh! Something happened in Sense: " << e.what();
  } catch (...) {
    MessageComposer(2) << "Oh! Something happened in Sense?!!";
  }
  // Every waiter runs once more and sees the cleared flag.
  running = false;
  Announce();
}
