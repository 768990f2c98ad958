/*
 * Drives two neurons as one unit by passing each step on to both. All PreUpdate calls of a network
 * must come before the first UpdateState, because neurons read their sources' current outputs.
 */
#include "training/Oscillator.h"

// A source at -0.5 with weight 2 adds 0 to first and 1 to second.
void Oscillator::AddInput(PatternGenerator& source, float weight, Input::Transformation /*t*/) {
  first.AddInput(source, weight, Input::Transformation::RECTIFIED_POSITIVE);
  second.AddInput(source, weight, Input::Transformation::RECTIFIED_NEGATIVE);
}

void Oscillator::UpdateState() {
  first.UpdateState();
  second.UpdateState();
}

void Oscillator::SetID(int i) {
  id = i;
  first.SetID(2 * i);
  second.SetID(2 * i + 1);
}

void Oscillator::UpdateCycleInfo() {
  PatternGenerator::UpdateCycleInfo();
  first.UpdateCycleInfo();
  second.UpdateCycleInfo();
}

void Oscillator::PreUpdate(float dt, const float* feedback) {
  first.PreUpdate(dt, feedback[0]);
  second.PreUpdate(dt, feedback[1]);
}
