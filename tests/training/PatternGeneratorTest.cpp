/*
 * Checks the recording of outputs and their drawing as SVG. While recording is on, an
 * UpdateCycleInfo call appends a point with the next number of a shared counter as x and the
 * output as y, and SaveLog draws those points as a polyline. Other tests in the same process may
 * already have advanced the counter, so x values are compared with the first one recorded and not
 * with fixed numbers. Drawings go to a temporary directory and are parsed back as XML.
 */
#include "training/PatternGenerator.h"

#include "training/CPGNet.h"
#include "training/Neuron.h"
#include "training/Oscillator.h"

#include "tests/support/FixedOutputGenerator.h"
#include "tests/support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pt = boost::property_tree;

std::vector<double> Xs(const PatternGenerator& g) {
  std::vector<double> xs;
  for (const LibBoard::Point& p : g.points) xs.push_back(p.x);
  return xs;
}

// Every polyline element of an SVG file, parsed as XML (throws when it is not XML).
std::vector<pt::ptree> Polylines(const std::string& fileName, pt::ptree& document) {
  // The caller gets the whole document too, for the size attributes of the svg element. Only
  // direct children of that element are searched.
  pt::read_xml(fileName, document);
  std::vector<pt::ptree> lines;
  for (const auto& child : document.get_child("svg")) {
    if (child.first == "polyline") lines.push_back(child.second);
  }
  return lines;
}

// Counts blank-separated words, so it relies on a pair having no blank around its comma. An empty
// string gives 0.
std::size_t PointCount(const std::string& points) {
  std::istringstream in(points);
  std::size_t count = 0;
  for (std::string pair; in >> pair;) ++count;
  return count;
}

// A file that exists but cannot be opened for reading counts as absent.
bool Exists(const std::string& fileName) { return std::ifstream(fileName).good(); }

}  // namespace

TEST(PatternGenerator, RecordingGeneratorsShareOneCounter) {
  FixedOutputGenerator a(1.5f), b(-2), silent;
  a.SetRecordLog(true);
  b.SetRecordLog(true);
  EXPECT_TRUE(a.GetRecordlog());
  EXPECT_FALSE(silent.GetRecordlog());
  // The silent generator is called between the other two, so if it took a number from the counter,
  // a gap would show in their x values.
  for (int t = 0; t < 3; ++t) {
    a.UpdateCycleInfo();
    silent.UpdateCycleInfo();
    b.UpdateCycleInfo();
  }
  const double c = a.points.at(0).x;
  EXPECT_EQ((std::vector<double>{c, c + 2, c + 4}), Xs(a));
  EXPECT_EQ((std::vector<double>{c + 1, c + 3, c + 5}), Xs(b));
  EXPECT_EQ(1.5, a.points[2].y);
  EXPECT_EQ(-2, b.points[0].y);
  EXPECT_TRUE(silent.points.empty());
}

TEST(PatternGenerator, AnOscillatorRecordsItselfThenFirstThenSecond) {
  Oscillator oscillator;
  oscillator.SetRecordLog(true);
  oscillator.first.SetRecordLog(true);
  oscillator.second.SetRecordLog(true);
  // One call on the oscillator also reaches both neurons, and the consecutive numbers reveal the
  // order in which the three recorded.
  oscillator.UpdateCycleInfo();
  const double c = oscillator.points.at(0).x;
  EXPECT_EQ(c + 1, oscillator.first.points.at(0).x);
  EXPECT_EQ(c + 2, oscillator.second.points.at(0).x);
}

TEST(PatternGenerator, SaveLogDrawsARecordedRunAsOneBluePolyline) {
  CPGNet net;
  float np[12][5], op[6][2], matrix[12][12] = {};
  constexpr float PARAMS[5] = {0.025f, 0.3f, 2.5f, 1.0f, 1.0f};
  for (auto& row : np) std::copy_n(PARAMS, 5, row);
  for (auto& row : op) row[0] = row[1] = 2.0f;
  net.SetParameters(np, op, matrix);
  // Moving only the first neuron off its start breaks the symmetry. All parameters are equal, so
  // two neurons in equal states would give equal outputs and their difference would stay flat.
  net.oscillators[0].first.SetInitValues(0.1f, 0);
  net.oscillators[0].SetRecordLog(true);
  const float feedback[12] = {};
  float out[6];
  constexpr int STEPS = 80;
  for (int t = 0; t < STEPS; ++t) net.GetNewOutputs(out, feedback);

  TempDir dir;
  const std::string fileName = dir.Path() + "/oscillator0.svg";
  net.oscillators[0].SaveLog(fileName);
  pt::ptree document;
  const std::vector<pt::ptree> lines = Polylines(fileName, document);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("rgb(0,0,255)", lines[0].get<std::string>("<xmlattr>.stroke"));
  EXPECT_EQ("none", lines[0].get<std::string>("<xmlattr>.fill"));
  EXPECT_EQ(1.0, lines[0].get<double>("<xmlattr>.stroke-width"));
  EXPECT_EQ(static_cast<std::size_t>(STEPS),
            PointCount(lines[0].get<std::string>("<xmlattr>.points")));

  // x is rescaled by (highest - lowest output) / points, then all by 100, plus a margin of 10.
  const auto [lowest, highest] = std::minmax_element(
      net.oscillators[0].points.begin(), net.oscillators[0].points.end(),
      [](const LibBoard::Point& a, const LibBoard::Point& b) { return a.y < b.y; });
  const double range = highest->y - lowest->y;
  // On a nearly flat curve the size checks below would compare little more than the margins.
  ASSERT_GT(range, 0.5);
  // The margin of 10 on both sides makes the + 20. In x, 80 points span only 79 steps of range /
  // 80 each, so the width comes out slightly below the height.
  EXPECT_NEAR(100 * range + 20, document.get<double>("svg.<xmlattr>.height"), 1e-3);
  EXPECT_NEAR(100 * range * (STEPS - 1) / STEPS + 20, document.get<double>("svg.<xmlattr>.width"),
              1e-3);

  // Saving again draws the same picture, not one rescaled again.
  const std::string again = dir.Path() + "/again.svg";
  net.oscillators[0].SaveLog(again);
  pt::ptree second;
  ASSERT_EQ(1u, Polylines(again, second).size());
  EXPECT_EQ(document.get<std::string>("svg.<xmlattr>.width"),
            second.get<std::string>("svg.<xmlattr>.width"));
}

TEST(PatternGenerator, SaveLogWritesNothingWhileNotRecordingAndAnEmptyLineWithoutPoints) {
  TempDir dir;
  Neuron neuron;
  neuron.SaveLog(dir.Path() + "/off.svg");
  EXPECT_FALSE(Exists(dir.Path() + "/off.svg"));

  // Recording is on but nothing has been recorded, so there is no lowest or highest output to
  // scale by. The file must still be valid XML with one polyline.
  neuron.SetRecordLog(true);
  neuron.SaveLog(dir.Path() + "/empty.svg");
  pt::ptree document;
  const std::vector<pt::ptree> lines = Polylines(dir.Path() + "/empty.svg", document);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, PointCount(lines[0].get<std::string>("<xmlattr>.points")));
}
