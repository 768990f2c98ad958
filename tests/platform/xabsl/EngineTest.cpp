/*
 * Checks that the engine takes its time from the clock function it is given, and that registering
 * a behaviour makes its parameters settable by name. Probe supplies one decimal and one boolean
 * parameter for this.
 */
#include "xabsl/Engine.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uint32_t FixedClock() { return 4242; }

class Probe : public xabsl::BasicBehavior {
 public:
  using xabsl::BasicBehavior::BasicBehavior;
  // Runs as part of registerBasicBehavior, not construction, so the table starts empty. The
  // parameters are bound to the members themselves: setting "probe.speed" to 40 changes speed.
  void registerParameters() override {
    parameters.registerDecimal("probe.speed", speed);
    parameters.registerBoolean("probe.ready", ready);
  }
  void execute() override {}
  double speed = 1.0;
  bool ready = false;
};

TEST(XabslEngine, ReadsTimeFromTheClockItWasGiven) {
  const xabsl::Engine engine(&FixedClock);
  EXPECT_EQ(4242u, engine.getCurrentTime());
}

TEST(XabslEngine, RegisteredBehaviourDeclaresParametersThatTheEngineCanSet) {
  xabsl::Engine engine(&FixedClock);
  Probe probe("probe");
  EXPECT_TRUE(probe.parameters.decimal().empty());
  engine.registerBasicBehavior(probe);
  EXPECT_STREQ("probe", probe.getName());
  EXPECT_EQ(1u, probe.parameters.decimal().count("probe.speed"));
  EXPECT_EQ(1u, probe.parameters.boolean().count("probe.ready"));

  EXPECT_TRUE(probe.parameters.setDecimal("probe.speed", 40.0));
  EXPECT_TRUE(probe.parameters.setBoolean("probe.ready", true));
  EXPECT_FALSE(probe.parameters.setDecimal("probe.ready", 1.0));  // not a decimal parameter
  EXPECT_DOUBLE_EQ(40.0, probe.speed);
  EXPECT_TRUE(probe.ready);
}

}  // namespace
