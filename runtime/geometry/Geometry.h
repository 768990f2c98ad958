#pragma once

/// Static helpers for quadratic equations and geometric series, in doubles. No state;
/// callable from any thread.
///
/// Impossible inputs are reported on standard error and the formula's value is
/// returned anyway: a ratio of 1 divides by zero and gives an infinite or NaN result.
class Geometry {
 public:
  Geometry() = delete;

  /// Real roots of a * x^2 + b * x + c = 0: returns 2 with both roots, 1 with the double
  /// root in s1 when the discriminant is within 0.0001 of 0, or 0. Roots that are not
  /// found leave their pointer's value untouched; a null pointer is skipped.
  static int abcFormula(double a, double b, double c, double* s1, double* s2);

  /// Sum of the first n terms of first, first * r, first * r^2 ...
  static double getSumGeomSeries(double first, double r, double n);
  /// First term of the series whose first n terms add up to sum.
  static double getFirstGeomSeries(double sum, double r, double n);
  /// Sum of the infinite series; reports a ratio above 1 as not converging.
  static double getSumInfGeomSeries(double first, double r);
  /// First term of the infinite series with the given sum; reports a ratio above 1.
  static double getFirstInfGeomSeries(double sum, double r);
  /// Number of terms that add up to sum, or -1 when no number of terms reaches it;
  /// reports a negative ratio.
  static double getLengthGeomSeries(double first, double r, double sum);
};
