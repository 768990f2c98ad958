#pragma once

#include "runtime/geometry/VectorTypes.h"

/// One thing the world model tracks at a fixed place: a corner flag or a goal post.
/// Also the base of everything that moves. The world model owns every record by value;
/// the perception thread writes the sighting (time and camera-relative polar) and
/// self-localisation writes field positions through SetGlobalPosition. The deciding
/// threads read the fields without a lock, through the world model's reads: they are
/// plain numbers.
class BaseObject {
 public:
  BaseObject() = default;
  virtual ~BaseObject() = default;
  BaseObject(const BaseObject&) = default;
  BaseObject& operator=(const BaseObject&) = default;

  virtual void SetGlobalPosition(const Vector3D& p);

  float lastSeenTime = 0;                              // server time of the last sighting, s
  Vector3D globalPosition = UnknownVector3D;           // field frame, metres
  PolarVector3D localPolar = UnknownPolarVector3D;     // camera frame, head turn undone
};
