/*
 * Collects polylines with the pen state of their drawing time and renders them as SVG text.
 * Drawing and scaling change only the stored list; writing passes over it twice, first for the
 * bounding box that fixes page size and origin, then for the elements. The document is built in a
 * string and handed over whole, and saving to a file uses the same writer.
 */
#include "libboard/Board.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <ostream>
#include <sstream>

namespace LibBoard {

namespace {

bool IsFinite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::string Rgb(const Color& c) {
  std::ostringstream text;
  text << "rgb(" << c.red() << ',' << c.green() << ',' << c.blue() << ')';
  return text.str();
}

}  // namespace

void Board::drawPolyline(const std::vector<Point>& points, int depth) {
  polylines_.push_back(Polyline{points, pen_, lineWidth_, depth});
}

void Board::scale(double factor) {
  for (Polyline& line : polylines_) {
    for (Point& p : line.points) {
      p.x *= factor;
      p.y *= factor;
    }
  }
}

void Board::writeSVG(std::ostream& out, double margin) const {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool any = false;
  for (const Polyline& line : polylines_) {
    for (const Point& p : line.points) {
      if (!IsFinite(p)) continue;
      // The first finite point seeds all four bounds, since starting from 0 would stretch the page
      // of a drawing far from the origin. Without one they stay 0, and a margin of 10 gives a 20
      // by 20 page.
      if (!any) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        any = true;
      }
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  const double width = maxX - minX + 2 * margin;
  const double height = maxY - minY + 2 * margin;

  // Formatted apart from the caller's stream so its locale and flags do not leak in.
  std::ostringstream svg;
  svg.imbue(std::locale::classic());
  svg.precision(10);
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n";
  if (background_.valid()) {
    svg << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\""
        << Rgb(background_) << "\" stroke=\"none\"/>\n";
  }

  std::vector<const Polyline*> order;
  order.reserve(polylines_.size());
  for (const Polyline& line : polylines_) order.push_back(&line);
  // Stable, so lines of equal depth keep their drawing order and later ones cover earlier ones.
  std::stable_sort(order.begin(), order.end(),
                   [](const Polyline* a, const Polyline* b) { return a->depth > b->depth; });

  for (const Polyline* line : order) {
    svg << "<polyline fill=\"none\" stroke=\"" << (line->pen.valid() ? Rgb(line->pen) : "none")
        << "\" stroke-width=\"" << line->lineWidth << '"';
    if (line->pen.valid() && line->pen.alpha() != 255) {
      svg << " stroke-opacity=\"" << line->pen.alpha() / 255.0 << '"';
    }
    svg << " points=\"";
    bool first = true;
    // With x from 0 to 30, y from 0 to 20 and margin 10, point (0, 20) lands at 10,10 and (30, 0)
    // at 40,30. A skipped point leaves its neighbours joined directly.
    for (const Point& p : line->points) {
      if (!IsFinite(p)) continue;
      if (!first) svg << ' ';
      first = false;
      // The page's y axis points down.
      svg << (p.x - minX + margin) << ',' << (maxY - p.y + margin);
    }
    svg << "\"/>\n";
  }
  svg << "</svg>\n";
  out << svg.str();
}

bool Board::saveSVG(const std::string& fileName, PageSize /*pageSize*/, double margin) const {
  std::ofstream file(fileName);
  if (!file) return false;
  writeSVG(file, margin);
  // Closing flushes the last bytes, so a write error may show only now; the state is tested
  // afterwards.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace LibBoard
