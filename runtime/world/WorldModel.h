#pragma once

#include "runtime/world/WorldModelCore.h"

/// The world model the agent holds; everything is in WorldModelCore.
class WorldModel : public WorldModelCore {
 public:
  explicit WorldModel(ConnectionManager* link) : WorldModelCore(link) {}
  ~WorldModel() override = default;
};
