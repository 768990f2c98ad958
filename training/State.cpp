/*
 * Handles a set of joints as one state, applying each operation in index order, which also fixes
 * the joint that gets each random draw. Joint i takes the file record with id i.
 */
#include "training/State.h"

#include <sstream>

State::State(const std::string& fileName) {
  for (int i = 0; i < DIMENSION_COUNT; ++i) dimensions[i].Init(i, fileName);
}

void State::Initialize() {
  for (Joint& joint : dimensions) joint.Initialize();
}

void State::ExploreNextState() {
  for (Joint& joint : dimensions) joint.ExploreNext();
}

void State::ExploitNextState() {
  for (Joint& joint : dimensions) joint.Exploit(0);
}

// The caller's array must hold at least eight floats, as entries 5 to 7 are written too.
void State::GetJointAngles(float* out) const {
  for (int i = 0; i < DIMENSION_COUNT; ++i) out[i] = static_cast<float>(dimensions[i].GetData());
  out[5] = out[4];
  out[6] = -out[4];
  out[7] = -out[4];
}

std::string State::GetString() const {
  std::ostringstream text;
  for (const Joint& joint : dimensions) text << joint.GetData() << " ";
  return text.str();
}
