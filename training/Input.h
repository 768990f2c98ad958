#pragma once

class PatternGenerator;

/// One connection into a pattern generator: the receiver adds `Value()` to its input sum.
/// Stored by value in the receiver's list. It refers to its source without owning it,
/// so the source must outlive the connection; pattern generators cannot be copied or
/// moved, which keeps that reference valid for the network's life.
struct Input {
  /// How the source's output is read. A value outside the three named ones (from a
  /// cast) contributes nothing.
  enum class Transformation : int {
    RECTIFIED_POSITIVE = 0,  // weight * max(0, output)
    RECTIFIED_NEGATIVE = 1,  // weight * max(0, -output)
    LINEAR = 2,              // weight * output
  };

  Input(PatternGenerator& source, float weight, Transformation transformation)
      : source(&source), weight(weight), transformation(transformation) {}

  void SetParams(PatternGenerator& newSource, float newWeight, Transformation newTransformation) {
    source = &newSource;
    weight = newWeight;
    transformation = newTransformation;
  }

  /// The contribution from the source's current output. A NaN output passes the
  /// rectifications unchanged.
  float Value() const;

  PatternGenerator* source;  // never null
  float weight;
  Transformation transformation;
};
