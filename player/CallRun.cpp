/*
 * Measures how long calls have kept coming, from their times alone.
 */
#include "player/CallRun.h"

float CallRun::Extend(float now) {
  // Calls at 5.00, 5.06 and 5.30 give 0, 0.06 and 0.
  if (last_ < 0 || now - last_ > GAP_S || now < last_) started_ = now;
  last_ = now;
  return now - started_;
}

void CallRun::End() { last_ = -1; }
