#include "runtime/world/PlayerObject.h"

#include <cmath>

std::map<std::string, PlayerObject::Limb> PlayerObject::limbFromName;

namespace {

bool IsFinite(const Vector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

PlayerObject::PlayerObject() { FillLimbNameMap(); }

void PlayerObject::FillLimbNameMap() {
  if (!limbFromName.empty()) return;
  limbFromName["head"] = HEAD;
  limbFromName["rlowerarm"] = RIGHT_LOWER_ARM;
  limbFromName["llowerarm"] = LEFT_LOWER_ARM;
  limbFromName["rfoot"] = RIGHT_FOOT;
  limbFromName["lfoot"] = LEFT_FOOT;
}

PlayerObject::Limb PlayerObject::GetLimbFromStr(const std::string& name) {
  const auto found = limbFromName.find(name);
  return found == limbFromName.end() ? NO_LIMB : found->second;
}

void PlayerObject::SetPlayerPosition(const Vector3D& limbMean, int limbsSeen, float t) {
  Vector3D blended = limbMean;
  // A player that never had a finite position would stay unknown for ever under the
  // blend (infinity times a weight); its first measurement is taken as it is.
  if (IsFinite(globalPosition)) {
    const double f = (limbsSeen + 5) / 10.0;
    const float g =
        static_cast<float>(f + (1 - f) * (1 - 1.02 / ((t - lastPositionUpdateTime) + 1)));
    blended = (1 - g) * globalPosition + g * limbMean;
  }
  SetGlobalPosition(blended);
  lastPositionUpdateTime = t;
}
