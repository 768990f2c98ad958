/*
 * Pins how a behavior exposes its gain and wait as parameters named after it, starting from 10 and
 * false, with each registered entry writing straight into the field behind it.
 */
#include "player/BehaviorBase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

TEST(BehaviorBase, RegistersItsGainAndWaitUnderItsOwnName) {
  BehaviorBase kick("kick");
  kick.registerParameters();
  ASSERT_EQ(1u, kick.parameters.decimal().count("kick.gain"));
  ASSERT_EQ(1u, kick.parameters.boolean().count("kick.wait"));
  EXPECT_DOUBLE_EQ(10.0, kick.gain);
  EXPECT_FALSE(kick.wait);
  EXPECT_TRUE(kick.parameters.setDecimal("kick.gain", 40));
  EXPECT_TRUE(kick.parameters.setBoolean("kick.wait", true));
  EXPECT_DOUBLE_EQ(40.0, kick.gain);
  EXPECT_TRUE(kick.wait);
}

TEST(BehaviorBase, ACopyTakesOnlyTheName) {
  BehaviorBase kick("kick");
  kick.registerParameters();
  kick.gain = 40;
  // A registry entry writes into the field it was registered with, so copied entries would go on
  // changing kick's fields instead of the copy's.
  const BehaviorBase copy(kick);
  EXPECT_STREQ("kick", copy.getName());
  EXPECT_DOUBLE_EQ(10.0, copy.gain);
  EXPECT_TRUE(copy.parameters.decimal().empty());
  EXPECT_TRUE(copy.parameters.boolean().empty());
}

TEST(BehaviorBase, APlainGainAlreadyRegisteredSkipsOnlyTheGain) {
  BehaviorBase kick("kick");
  double other = 0;
  // The bare name, without the "kick." prefix, is enough to block kick.gain.
  kick.parameters.registerDecimal("gain", other);
  kick.registerParameters();
  EXPECT_EQ(0u, kick.parameters.decimal().count("kick.gain"));
  EXPECT_EQ(1u, kick.parameters.boolean().count("kick.wait"));
}

TEST(BehaviorBase, EachRunIsLogged) {
  LogCapture log({19});
  BehaviorBase kick("kick");
  kick.execute();
  EXPECT_EQ("Running behavior kick\n", log.Text());
}
