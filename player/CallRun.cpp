#include "player/CallRun.h"

bool CallRun::Running(float now) const { return last_ >= 0 && now >= last_ && now - last_ <= GAP_S; }

float CallRun::Extend(float now) {
  if (!Running(now)) started_ = now;
  last_ = now;
  return now - started_;
}

void CallRun::End() { last_ = -1; }
