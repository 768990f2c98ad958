// Server frames reach the world model unchecked: any bytes up to the largest payload
// must be applied or dropped cleanly, never crash, hang or read outside a list, and
// whatever they say must leave the own record a team-mate's.

#include "runtime/world/WorldModelCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t MAX_PAYLOAD = 6000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MAX_PAYLOAD) return 0;
  // One model for the whole run, as the agent keeps one for a whole game.
  static WorldModelCore* wm = [] {
    auto* model = new WorldModelCore(nullptr);
    model->teamName = "Kestrelvane-Vendrik";
    return model;
  }();
  wm->HandlePerception(std::string(reinterpret_cast<const char*>(data), size));
  if (wm->myId < TEAMMATE_1 || wm->myId > TEAMMATE_11) std::abort();
  if (wm->playMode < BEFORE_KICK_OFF || wm->playMode > PLAY_MODE_UNKNOWN) std::abort();
  HearMessage heard;
  while (wm->GetNextNewHeardMessage(heard)) {
  }
  return 0;
}
