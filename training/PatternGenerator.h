#pragma once

#include "training/Input.h"

#include "libboard/Board.h"
#include "libboard/Point.h"

#include <string>
#include <vector>

/// A unit of the pattern-generator network: a neuron or an oscillator made of two.
/// It sums weighted inputs from other generators and produces one output.
///
/// Every generator can record its output over time (`SetRecordLog`, then one
/// `UpdateCycleInfo` per step) and draw the recording as SVG (`SaveLog`). All recording
/// generators of the process share one counter for the x of their points, so with two
/// recording, each takes every other value.
///
/// Generators are by-value members of their owner and are never destroyed through this
/// base (its destructor is protected and not virtual). Inputs refer to their sources,
/// so generators cannot be copied or moved. The fields are public: the network wires
/// them up directly and tests read them. Single owner, no locks: the owner's thread
/// alone steps, wires and records a generator.
class PatternGenerator {
 public:
  PatternGenerator() = default;
  PatternGenerator(const PatternGenerator&) = delete;
  PatternGenerator& operator=(const PatternGenerator&) = delete;

  virtual void AddInput(PatternGenerator& source, float weight, Input::Transformation t) = 0;
  virtual float Output() const = 0;
  virtual void UpdateState() = 0;
  virtual int ID() const = 0;
  virtual void SetID(int id) = 0;

  virtual void SetRecordLog(bool record) { recordLog = record; }
  virtual bool GetRecordlog() const { return recordLog; }
  /// Draws the recorded points as one blue polyline and saves it as SVG. The x of the
  /// points is rescaled so that the curve is about as wide as the outputs are high.
  /// Does nothing while recording is off.
  virtual void SaveLog(const std::string& fileName);
  /// While recording: appends (shared counter, current output) and advances the counter.
  virtual void UpdateCycleInfo();

  std::vector<Input> inputs;
  bool recordLog = false;
  LibBoard::Board board{LibBoard::Color::None};
  std::vector<LibBoard::Point> points;

  /// The recording counter shared by all pattern generators of the process.
  static int cycle;

 protected:
  ~PatternGenerator() = default;
};
