#pragma once

#include "libboard/Color.h"
#include "libboard/Point.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace LibBoard {

/// A small vector drawing that collects polylines and writes them as one SVG document.
/// Each polyline keeps the pen colour and line width that were current when it was
/// drawn. An empty board allocates nothing, so owners may hold many of them.
/// Not thread-safe: one owner draws and saves.
class Board {
 public:
  /// Page sizes of `saveSVG`; the page fits the drawing plus the margin.
  enum class PageSize { BoundingBox = 0 };

  /// One drawn polyline with its pen.
  struct Polyline {
    std::vector<Point> points;
    Color pen;
    double lineWidth;
    int depth;  // larger depths lie behind smaller ones
  };

  explicit Board(const Color& background = Color::None) : background_(background) {}

  void setLineWidth(double width) { lineWidth_ = width; }
  void setPenColorRGBi(int red, int green, int blue, int alpha = 255) {
    pen_ = Color(red, green, blue, alpha);
  }
  /// Adds an open polyline through the points (none or one point give an empty path).
  void drawPolyline(const std::vector<Point>& points, int depth = -1);
  /// Multiplies the coordinates of everything drawn so far by factor; line widths stay.
  void scale(double factor);
  /// Removes everything drawn; pen, line width and background stay.
  void clear() { polylines_.clear(); }

  const std::vector<Polyline>& polylines() const { return polylines_; }

  /// Writes the drawing as one SVG document: a page sized to the drawing's bounding box
  /// plus margin on each side, the drawing's y axis pointing up the page, one polyline
  /// element per polyline (no fill, stroke in the pen's colour and width), deeper ones
  /// first. Points with a non-finite coordinate are left out.
  void writeSVG(std::ostream& out, double margin = 10.0) const;
  /// writeSVG into a file; false when the file cannot be written.
  bool saveSVG(const std::string& fileName, PageSize pageSize = PageSize::BoundingBox,
               double margin = 10.0) const;

 private:
  Color background_;
  Color pen_ = Color(0, 0, 0);
  double lineWidth_ = 1.0;
  std::vector<Polyline> polylines_;
};

}  // namespace LibBoard
