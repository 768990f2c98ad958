#pragma once

#include "support/FieldScene.h"
#include "support/SyntheticView.h"
#include "support/TestPlayer.h"

#include <gtest/gtest.h>

#include <string>

/// Brings the goalie `p`, standing at `pose`, to a fix at time 10 and then, `sinceFix`
/// seconds later, to a perception with only their left post and the ball: too little
/// for a fix, so its last one is that old.
inline void FeedGoalieWithoutFix(TestPlayer& p, const TruePose& pose, const Vector3D& ball, double sinceFix) {
  const SyntheticView view(pose);
  ASSERT_TRUE(p.Feed(FieldScene(pose, 10, "PlayOn", ball, 1)));
  ASSERT_FLOAT_EQ(10, p.WM().lastLocalizationTime);
  const double time = 10 + sinceFix;
  ASSERT_TRUE(p.Feed("(GS (t " + std::to_string(time) + ") (pm PlayOn))" +
                     view.Message(time, {view.Landmark("G1R"), view.Ball(ball)})));
  ASSERT_FLOAT_EQ(10, p.WM().lastLocalizationTime);
}
