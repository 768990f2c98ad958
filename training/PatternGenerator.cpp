#include "training/PatternGenerator.h"

#include "runtime/logging/Logger.h"

#include <algorithm>

int PatternGenerator::cycle = 0;

void PatternGenerator::UpdateCycleInfo() {
  if (!recordLog) return;
  points.push_back(LibBoard::Point{static_cast<double>(cycle), static_cast<double>(Output())});
  ++cycle;
}

void PatternGenerator::SaveLog(const std::string& fileName) {
  if (!recordLog) return;
  board.setLineWidth(1.0);
  board.setPenColorRGBi(0, 0, 255, 255);

  // The recording itself stays as it was, and each save draws on a fresh board:
  // saving twice must not rescale the earlier drawing or the points again.
  std::vector<LibBoard::Point> drawn = points;
  if (!drawn.empty()) {
    const auto [lowest, highest] = std::minmax_element(
        drawn.begin(), drawn.end(),
        [](const LibBoard::Point& a, const LibBoard::Point& b) { return a.y < b.y; });
    const double factor = (highest->y - lowest->y) / static_cast<double>(drawn.size());
    for (LibBoard::Point& p : drawn) p.x *= factor;
  }
  board.clear();
  board.drawPolyline(drawn, -1);
  board.scale(100.0);
  if (!board.saveSVG(fileName, LibBoard::Board::PageSize::BoundingBox, 10.0)) {
    MessageComposer(2) << "Cannot write the output drawing to " << fileName;
  }
}
