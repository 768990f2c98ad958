#include "player/Player.h"

// A landmark out of view keeps the polar it was last seen at, and that polar stays put
// while the robot turns. Circling the ball with the head on the ball, the follower then
// aligned with a post's bearing from seconds before, which the circling never brings
// round: in a traced match it circled the ball for 9 s with the post's remembered bearing
// 16 degrees off the ball while its own fix stayed fresh.
// A landmark's field position is known, so a fresh fix gives its bearing now.
PolarVector3D Player::LandmarkPolar(VisionObject landmark) const {
  const WorldModel& wm = WM();
  const PolarVector3D lastSeen = wm.LocalPolar(landmark);
  const bool isLandmark = landmark >= FLAG_RIGHT_US && landmark <= GOAL_LEFT_THEM;
  if (!isLandmark || wm.IsSeen(*wm.objects[landmark])) return lastSeen;
  if (!FixIsFresh(wm)) return lastSeen;
  const PolarVector3D fromFix(wm.FieldToCamera(wm.GlobalPosition(landmark) - wm.OwnPosition()));
  return fromFix.IsFinite() ? fromFix : lastSeen;
}
