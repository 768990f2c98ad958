#include "training/Input.h"

#include "training/PatternGenerator.h"

namespace {

// Written as a test of 0 > value so that NaN is kept, as the network's rectifications do.
float Rectified(float value) { return 0 > value ? 0.0f : value; }

}  // namespace

float Input::Value() const {
  const float output = source->Output();
  switch (transformation) {
    case Transformation::RECTIFIED_POSITIVE:
      return weight * Rectified(output);
    case Transformation::RECTIFIED_NEGATIVE:
      return weight * Rectified(-output);
    case Transformation::LINEAR:
      return weight * output;
  }
  return 0;
}
