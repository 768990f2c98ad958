/*
 * Checks how PlayerObject maps limb names and how SetPlayerPosition blends a measurement into the
 * stored position. The tests set lastSeenTime before a blend, as perception would, and pass the
 * same time along.
 */
#include "runtime/world/PlayerObject.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlayerObject, LimbNamesAreTheServersExactly) {
  const PlayerObject player;
  EXPECT_EQ(PlayerObject::HEAD, PlayerObject::GetLimbFromStr("head"));
  EXPECT_EQ(PlayerObject::RIGHT_LOWER_ARM, PlayerObject::GetLimbFromStr("rlowerarm"));
  EXPECT_EQ(PlayerObject::LEFT_LOWER_ARM, PlayerObject::GetLimbFromStr("llowerarm"));
  EXPECT_EQ(PlayerObject::RIGHT_FOOT, PlayerObject::GetLimbFromStr("rfoot"));
  EXPECT_EQ(PlayerObject::LEFT_FOOT, PlayerObject::GetLimbFromStr("lfoot"));
  EXPECT_EQ(PlayerObject::NO_LIMB, PlayerObject::GetLimbFromStr("Head"));
  EXPECT_EQ(PlayerObject::NO_LIMB, PlayerObject::GetLimbFromStr(""));

  // The name table is shared by the whole class, so building thirty more players must not add
  // entries to it.
  const std::vector<PlayerObject> many(30);
  EXPECT_EQ(5u, PlayerObject::limbFromName.size());  // look-ups insert nothing either
}

TEST(PlayerObject, BlendWeighsTheMeasurementByLimbsSeenAndTimeSinceLastUpdate) {
  struct Case {
    const char* name;
    int limbs;
    float dt;
    float weight;  // of the new measurement
  };
  // The weights fit b + (1 - b) * (1 - 1.02 / (1 + dt)), with b at 0.6 for one limb, 0.7 for two
  // and 1 for five. At dt 0.02 the second term vanishes; at dt 0 it is -0.008, which gives 0.592.
  const Case cases[] = {
      {"five limbs replace", 5, 0.02f, 1.0f},
      {"one limb after one cycle", 1, 0.02f, 0.6f},
      {"one limb at the same time", 1, 0.0f, 0.6f - 0.02f * 0.4f},
      {"two limbs after a long gap", 2, 100.0f, 0.7f + 0.3f * (1 - 1.02f / 101)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerObject player;
    player.SetPlayerPosition({0, 0, 0}, 5, 10.0f);  // a finite start
    player.lastSeenTime = 10.0f + c.dt;
    player.SetPlayerPosition({10, -10, 1}, c.limbs, 10.0f + c.dt);
    // The stored position was the origin, so the blend is simply the weight times the new
    // coordinate.
    EXPECT_NEAR(10 * c.weight, player.globalPosition.x, 1e-4);
    EXPECT_NEAR(-10 * c.weight, player.globalPosition.y, 1e-4);
    EXPECT_FLOAT_EQ(10.0f + c.dt, player.lastPositionUpdateTime);
  }
}

TEST(PlayerObject, FirstMeasurementOfAnUnknownPlayerIsTakenUnblended) {
  PlayerObject player;
  player.lastSeenTime = 3.0f;
  // A single limb would get only part of the weight in a blend, so finding the exact coordinates
  // shows that the measurement was taken whole.
  player.SetPlayerPosition({2, 1, 0.3f}, 1, 3.0f);
  EXPECT_FLOAT_EQ(2, player.globalPosition.x);
  EXPECT_FLOAT_EQ(1, player.globalPosition.y);
  EXPECT_FLOAT_EQ(0.3f, player.globalPosition.z);
  EXPECT_FLOAT_EQ(3.0f, player.lastVelocityTime);  // went through the velocity sampling
}
