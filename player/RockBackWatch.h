#pragma once

#include "runtime/geometry/VectorTypes.h"

/// Watches a get-up from the back through the torso's pitch as the accelerometer reads it:
/// 0 degrees lying on the back, 90 sitting or standing upright, 180 lying on the front. A
/// body that leaned forward past FORWARD_DEG (for FORWARD_READINGS readings running, so
/// that a knock is no lean) and then lay on its back again (within BACK_DEG of it for
/// BACK_READINGS readings running) rocked back, and what is left of the get-up cannot lift
/// it: in matches a third of the tries from the back stopped 30 to 80 degrees short of the
/// front so, and played on lying for 2 to 3 s before the next try.
class RockBackWatch {
 public:
  static constexpr float FORWARD_DEG = 100;
  static constexpr int FORWARD_READINGS = 3;
  static constexpr float BACK_DEG = 30;
  static constexpr int BACK_READINGS = 5;

  /// Takes one reading; true from the reading that finds the body back on its back.
  bool Update(const Vector3D& acceleration);

 private:
  int forward_ = 0;  // readings running past FORWARD_DEG, up to FORWARD_READINGS
  int onBack_ = 0;   // readings running within BACK_DEG of lying on the back
};
