#pragma once

#include "training/Input.h"
#include "training/PatternGenerator.h"

/// A pattern generator whose output a test sets directly; a source for inputs.
class FixedOutputGenerator final : public PatternGenerator {
 public:
  explicit FixedOutputGenerator(float output = 0) : output_(output) {}

  void Set(float output) { output_ = output; }

  void AddInput(PatternGenerator& source, float weight, Input::Transformation t) override {
    inputs.emplace_back(source, weight, t);
  }
  float Output() const override { return output_; }
  void UpdateState() override {}
  int ID() const override { return id_; }
  void SetID(int id) override { id_ = id; }

 private:
  float output_;
  int id_ = -1;
};
