#include "runtime/world/WorldModelCore.h"

#include "runtime/link/ConnectionManager.h"
#include "runtime/link/LinkError.h"
#include "runtime/logging/Logger.h"

#include <exception>

#include <boost/thread/locks.hpp>

void WorldModelCore::Sense() {
  RestartClock();
  SetLinkFailure(std::nullopt);
  running = true;
  bool perceived = false;  // a perception of this session was announced
  try {
    while (running) {
      MessageComposer(0) << "Reading wait...";
      // Blocks until a frame arrives; empty for an oversized frame or while reconnecting.
      const std::string message = connection->Receive();
      if (HandlePerception(message)) {
        perceived = true;
        MessageComposer(0) << "Notify";
        Announce();
      } else if (droppedFrameHandler && !connection->IsReconnecting()) {
        droppedFrameHandler();
      }
    }
  } catch (const LinkError& e) {
    // A stop ends the receive through the link: that end is no failure. Nor is a server
    // that closes after play; one that closes before it ever sent a perception is.
    if (running) {
      if (e.kind() == LinkError::Kind::BROKEN) {
        EndWithFailure(e.what());
      } else if (!perceived) {
        EndWithFailure(std::string(e.what()) + " before its first perception");
      }
    }
  } catch (const std::exception& e) {
    EndWithFailure(e.what());
  } catch (...) {
    MessageComposer(2) << "Oh! Something happened in Sense?!!";
    SetLinkFailure("The perception loop failed");
  }
  // Every waiter runs once more and sees the cleared flag.
  running = false;
  Announce();
}

void WorldModelCore::EndWithFailure(const std::string& reason) {
  MessageComposer(2) << "Oh! Something happened in Sense: " << reason;
  SetLinkFailure(reason);
}

void WorldModelCore::SetLinkFailure(std::optional<std::string> reason) {
  boost::lock_guard<boost::mutex> lock(waitMutex);
  linkFailure_ = std::move(reason);
}

std::optional<std::string> WorldModelCore::LinkFailure() const {
  boost::lock_guard<boost::mutex> lock(waitMutex);
  return linkFailure_;
}
