/*
 * Replaces the object's global position with the given one.
 */
#include "runtime/BaseObject.h"

void BaseObject::SetGlobalPosition(const Vector3D& p) { globalPosition = p; }
