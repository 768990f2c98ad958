/*
 * Draws polylines on a LibBoard board, writes it out as SVG and checks the parsed XML. Most tests
 * go through Parse, which serialises to memory, then use Children and Attribute to pick out
 * elements and their values. The last one goes through a real file instead. Values are compared as
 * text, so number formatting is part of what is checked.
 */
#include "libboard/Board.h"

#include "tests/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pt = boost::property_tree;

pt::ptree Parse(const LibBoard::Board& board, double margin) {
  std::stringstream svg;
  board.writeSVG(svg, margin);
  pt::ptree document;
  pt::read_xml(svg, document);
  return document;
}

// Looks only at direct children of the root and returns copies, in document order. The copies let
// a caller pass a temporary document, as the first test does.
std::vector<pt::ptree> Children(const pt::ptree& document, const std::string& name) {
  std::vector<pt::ptree> found;
  for (const auto& child : document.get_child("svg")) {
    if (child.first == name) found.push_back(child.second);
  }
  return found;
}

std::string Attribute(const pt::ptree& element, const std::string& name) {
  // The one-argument get throws when the attribute is absent, so an expected empty string still
  // requires the attribute to be there.
  return element.get<std::string>("<xmlattr>." + name);
}

}  // namespace

TEST(Board, EachPolylineKeepsThePenItWasDrawnWith) {
  LibBoard::Board board;
  board.setPenColorRGBi(255, 0, 0);
  board.setLineWidth(2.5);
  board.drawPolyline({{0, 0}, {10, 5}});
  // Changing the pen here must not recolour the line already drawn.
  board.setPenColorRGBi(0, 0, 255, 255);
  board.setLineWidth(1.0);
  board.drawPolyline({{2, 1}, {4, 3}, {6, 1}});

  const std::vector<pt::ptree> lines = Children(Parse(board, 10), "polyline");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("rgb(255,0,0)", Attribute(lines[0], "stroke"));
  EXPECT_EQ("2.5", Attribute(lines[0], "stroke-width"));
  EXPECT_EQ("rgb(0,0,255)", Attribute(lines[1], "stroke"));
  EXPECT_EQ("1", Attribute(lines[1], "stroke-width"));
  for (const pt::ptree& line : lines) EXPECT_EQ("none", Attribute(line, "fill"));
}

TEST(Board, ThePageFitsTheDrawingPlusTheMarginWithYUp) {
  LibBoard::Board board;
  board.drawPolyline({{-5, 2}, {15, 12}});
  const pt::ptree document = Parse(board, 10);
  EXPECT_EQ("40", document.get<std::string>("svg.<xmlattr>.width"));
  EXPECT_EQ("30", document.get<std::string>("svg.<xmlattr>.height"));
  EXPECT_TRUE(Children(document, "rect").empty()) << "no background";
  // The lowest point lies at the bottom of the page.
  EXPECT_EQ("10,20 30,10", Attribute(Children(document, "polyline").at(0), "points"));
}

TEST(Board, ScaleMultipliesTheCoordinatesButNotTheLineWidth) {
  LibBoard::Board board;
  board.setLineWidth(1.5);
  board.drawPolyline({{0, 0}, {1, 2}});
  // Scaling comes after drawing, so it must act on shapes the board already holds.
  board.scale(100.0);
  const pt::ptree document = Parse(board, 0);
  EXPECT_EQ("100", document.get<std::string>("svg.<xmlattr>.width"));
  EXPECT_EQ("200", document.get<std::string>("svg.<xmlattr>.height"));
  EXPECT_EQ("1.5", Attribute(Children(document, "polyline").at(0), "stroke-width"));
}

TEST(Board, DeeperLinesComeFirstAndPointsThatCannotBeDrawnAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  LibBoard::Board board;
  board.setPenColorRGBi(1, 1, 1);
  board.drawPolyline({{0, 0}, {nan, 1}, {1, inf}, {2, 2}}, -1);
  board.setPenColorRGBi(2, 2, 2);
  board.drawPolyline({{0, 0}, {1, 1}}, 5);
  board.drawPolyline({});

  const pt::ptree document = Parse(board, 1);
  const std::vector<pt::ptree> lines = Children(document, "polyline");
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("rgb(2,2,2)", Attribute(lines[0], "stroke"));
  EXPECT_EQ("rgb(1,1,1)", Attribute(lines[1], "stroke"));
  // Only (0,0) and (2,2) survive, and with margin 1 they map to (1, 2 + 1) and (3, 1).
  EXPECT_EQ("1,3 3,1", Attribute(lines[1], "points"));
  EXPECT_EQ("", Attribute(lines[2], "points"));
  EXPECT_EQ("4", document.get<std::string>("svg.<xmlattr>.width"));
}

TEST(Board, SaveSvgWritesTheFileAndReportsAFileItCannotWrite) {
  TempDir dir;
  LibBoard::Board board;
  board.drawPolyline({{0, 0}, {3, 4}});
  ASSERT_TRUE(board.saveSVG(dir.Path() + "/drawing.svg"));
  pt::ptree document;
  pt::read_xml(dir.Path() + "/drawing.svg", document);
  EXPECT_EQ(1u, Children(document, "polyline").size());

  EXPECT_FALSE(board.saveSVG(dir.Path() + "/missing/folder/drawing.svg"));
}
