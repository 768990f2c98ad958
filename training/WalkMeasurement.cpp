/*
 * Turns one perception into a walking trial's distance, foot separation and height. Measure gets
 * its position by way of Source and carries the last finite separation from call to call, until
 * Reset clears it.
 */
#include "training/WalkMeasurement.h"

#include <cmath>

namespace {

bool IsFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

WalkMeasurement::PositionSource WalkMeasurement::Source(const WorldModelCore& wm) {
  if (IsFinite(wm.ServerPosition())) return PositionSource::SERVER;
  // A session without a fix has lastLocalizationTime 0.
  const float fixTime = wm.LastLocalizationTime();
  // The limit is inclusive: at time 12.5 a fix from 11.5 still counts, one from 11.25 does not.
  if (fixTime > 0 && wm.CurrentTime() - fixTime <= MAX_FIX_AGE_S && IsFinite(wm.OwnPosition())) {
    return PositionSource::SELF_LOCALISED;
  }
  return PositionSource::NONE;
}

const char* WalkMeasurement::SourceName(PositionSource source) {
  switch (source) {
    case PositionSource::SERVER:
      return "the server's \"mypos\"";
    case PositionSource::SELF_LOCALISED:
      return "the own self-localised position";
    case PositionSource::NONE:
      break;
  }
  return "none";
}

WalkSample WalkMeasurement::Measure(const WorldModelCore& wm) {
  const float right = wm.SeenFoot(Body::RIGHT_FOOT).x;
  const float left = wm.SeenFoot(Body::LEFT_FOOT).x;
  // Done before the position check, so a perception without a position still updates and reports
  // the separation.
  if (std::isfinite(right) && std::isfinite(left)) lastSeparation_ = std::fabs(right - left);
  WalkSample sample;
  sample.footSeparation = lastSeparation_;
  const PositionSource source = Source(wm);
  if (source == PositionSource::NONE) return sample;
  const Vector3D position = source == PositionSource::SERVER ? wm.ServerPosition() : wm.OwnPosition();
  const float feet = (std::isfinite(right) ? right : 0.0f) + (std::isfinite(left) ? left : 0.0f);
  sample.measured = true;
  // Feet at 0.2 and 0.4 with position.x -8 give 0.3 - 8 + 9 = 1.3; with one foot unseen the other
  // is still halved.
  sample.d = feet * 0.5f + position.x + 9.0f;
  if (source == PositionSource::SERVER) sample.height = position.z;
  return sample;
}
