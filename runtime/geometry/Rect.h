#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <ostream>

/// An axis-aligned rectangle in the plane of the field, held by two corners. A plain
/// value, safe to use from any thread that owns its copy.
///
/// "Left top" is the corner with the larger x and the smaller y, "right bottom" the one
/// with the smaller x and the larger y: the field seen from the own goal with +y to
/// the left. The constructor and `setRectanglePoints` keep that order; the two corner
/// setters store what they are given. The corners' z is not part of the rectangle: the
/// constructor leaves it UnknownAngle.
class Rect {
 public:
  Rect(Vector3D p1, Vector3D p2);

  /// Orders the x and y of two opposite corners; z stays as it was.
  void setRectanglePoints(Vector3D p1, Vector3D p2);
  /// Strictly inside: a point on an edge is outside.
  bool isInside(Vector3D p) const;

  bool setPosLeftTop(Vector3D p);
  bool setPosRightBottom(Vector3D p);
  Vector3D getPosLeftTop() const { return leftTop; }
  Vector3D getPosRightBottom() const { return rightBottom; }

 private:
  Vector3D leftTop = UnknownVector3D;
  Vector3D rightBottom = UnknownVector3D;
};

/// "rect(" then both corners as Vector3D separated by a blank, then ")".
std::ostream& operator<<(std::ostream& out, const Rect& rect);
