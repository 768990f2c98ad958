/*
 * Keeps a rectangle as two opposite corners, sorted when both are set together.
 */
#include "runtime/geometry/Rect.h"

#include <algorithm>

Rect::Rect(Vector3D p1, Vector3D p2) { setRectanglePoints(p1, p2); }

void Rect::setRectanglePoints(Vector3D p1, Vector3D p2) {
  // The left top corner takes the larger x and the smaller y: (0, 0) and (2, 3) give (2, 0) and
  // (0, 3).
  leftTop.x = std::max(p1.x, p2.x);
  leftTop.y = std::min(p1.y, p2.y);
  rightBottom.x = std::min(p1.x, p2.x);
  rightBottom.y = std::max(p1.y, p2.y);
}

bool Rect::isInside(Vector3D p) const {
  // Strict on all four sides, so a point on an edge is outside.
  return rightBottom.x < p.x && p.x < leftTop.x && leftTop.y < p.y && p.y < rightBottom.y;
}

bool Rect::setPosLeftTop(Vector3D p) {
  leftTop = p;
  return true;
}

bool Rect::setPosRightBottom(Vector3D p) {
  rightBottom = p;
  return true;
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << "rect(" << rect.getPosLeftTop() << " " << rect.getPosRightBottom() << ")";
}
