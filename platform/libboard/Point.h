#pragma once

namespace LibBoard {

/// A point of the drawing, in drawing units; y grows upwards.
struct Point {
  double x = 0;
  double y = 0;
};

}  // namespace LibBoard
