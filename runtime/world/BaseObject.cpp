/*
 * Stores an object's field position as given, deriving no motion from it.
 */
#include "runtime/world/BaseObject.h"

void BaseObject::SetGlobalPosition(const Vector3D& p) { globalPosition = p; }
