// Self-localisation on the real simulation server, with its own-position sensor as the
// truth, the head level and tilted down as the walk tilts it. Runs only where a server is
// installed (SIM_PREFIX, see support/SimServer.h) and skips in CI; prints its figures.

#include "runtime/world/WorldModelCore.h"

#include "rcssnet/Addr.h"
#include "runtime/body/NaoBot.h"
#include "runtime/link/ConnectionManager.h"
#include "support/LogCapture.h"
#include "support/SimServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct Model : WorldModelCore {
  Model() : WorldModelCore(nullptr) { teamName = "Kestrelvane-Vendrik"; }
  const PlayerObject& Me() const { return players[myId - TEAMMATE_1]; }
  float Measured(NaoBot::Joint joint) const {
    const float angle = body.joints[joint].Axis(Body::FIRST_AXIS);
    return std::isfinite(angle) ? angle : 0.0f;
  }
};

struct Row {
  float x, y, headingDeg;          // the beam
  float neckYawDeg, headPitchDeg;  // where the head is driven
};

// Cycles per row: the beam, the head driven there and settled, then the fixes counted.
constexpr int kCycles = 150;
constexpr int kSettled = 90;

}  // namespace

TEST(SelfLocalizationOnTheServer, TheHeadTiltedAsTheWalkTiltsItFixesAsWellAsALevelOne) {
  if (!SimServer::Installed()) GTEST_SKIP() << "no simulation server installed (set SIM_PREFIX)";
  const LogCapture quiet;
  SimServer server(true);
  ConnectionManager link;
  link.Connect(rcss::net::Addr(SimServer::AgentPort(), "127.0.0.1"));
  link.Send("(scene rsg/agent/nao/nao.rsg)");
  Model wm;
  wm.HandlePerception(link.Receive());
  link.Send("(init (unum 1)(teamname Kestrelvane-Vendrik))(syn)");

  // Facing the opponent goal give or take the beam's noise (10 degrees), each sees both
  // of its posts and at least one of its flags.
  const Row rows[] = {
      {-4, 2, 0, 0, 0}, {-4, 2, 0, 0, -40}, {-4, 2, 0, 0, -45}, {-4, 2, 0, 25, -45}, {-4, 2, 0, -25, -40},
      {-3, 0, 0, 0, 0}, {-3, 0, 0, 0, -40}, {-3, 0, 0, 0, -45}, {-3, 0, 0, 25, -45}, {-3, 0, 0, -25, -40},
  };
  for (const Row& row : rows) {
    char name[96];
    std::snprintf(name, sizeof name, "at (%g, %g), neck %g, head %g", row.x, row.y, row.neckYawDeg,
                  row.headPitchDeg);
    SCOPED_TRACE(name);
    int fixes = 0;
    double fixX = 0, fixY = 0, trueX = 0, trueY = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      wm.HandlePerception(link.Receive());
      if (cycle >= kSettled && wm.visionThisCycle && wm.lastLocalizationTime == wm.currentTime &&
          std::isfinite(wm.serverPosition.x)) {
        ++fixes;
        fixX += wm.Me().globalPosition.x;
        fixY += wm.Me().globalPosition.y;
        trueX += wm.serverPosition.x;  // the head centre; the left team's frame is the world's
        trueY += wm.serverPosition.y;
      }
      std::string reply;
      if (cycle == 0) {
        char beam[64];
        std::snprintf(beam, sizeof beam, "(beam %.2f %.2f %.2f)", row.x, row.y, row.headingDeg);
        reply = beam;
      }
      char head[64];
      std::snprintf(head, sizeof head, "(he2 %.3f)(he1 %.3f)(syn)",
                    0.1 * (row.headPitchDeg - wm.Measured(NaoBot::NAO_HEAD_NECK)),
                    0.1 * (row.neckYawDeg - wm.Measured(NaoBot::NAO_NECK_TORSO)));
      reply += head;
      link.Send(reply);
    }
    ASSERT_GT(fixes, 10);
    const double error = std::hypot(fixX / fixes - trueX / fixes, fixY / fixes - trueY / fixes);
    std::cout << name << ": mean fix " << error << " m from the truth over " << fixes << " fixes\n";
    // Level, the server's noise leaves the mean fix within 10 cm; adding the tilt to each
    // sighting's elevation instead of undoing it put it 0.4 to 1.6 m off.
    EXPECT_LT(error, 0.15);
  }
}
