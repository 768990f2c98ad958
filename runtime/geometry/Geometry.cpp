/*
 * Solves quadratics and geometric series in closed form, each method on its own and without shared
 * state.
 */
#include "runtime/geometry/Geometry.h"

#include <cmath>
#include <iostream>

int Geometry::abcFormula(double a, double b, double c, double* s1, double* s2) {
  const double discriminant = b * b - 4 * a * c;
  // Rounding rarely leaves an exact 0, so a near-zero discriminant counts as a double root; s2 is
  // not written then.
  if (std::abs(discriminant) < 0.0001) {
    if (s1) *s1 = -b / (2 * a);
    return 1;
  }
  if (discriminant < 0) return 0;
  const double root = std::sqrt(discriminant);
  if (s1) *s1 = (-b + root) / (2 * a);
  if (s2) *s2 = (-b - root) / (2 * a);
  return 2;
}

double Geometry::getSumGeomSeries(double first, double r, double n) {
  return first * (1 - std::pow(r, n)) / (1 - r);
}

double Geometry::getFirstGeomSeries(double sum, double r, double n) {
  return sum * (1 - r) / (1 - std::pow(r, n));
}

double Geometry::getSumInfGeomSeries(double first, double r) {
  if (r > 1) std::cerr << "(Geometry:CalcLengthGeomSeries): series does not converge" << std::endl;
  return first / (1 - r);
}

double Geometry::getFirstInfGeomSeries(double sum, double r) {
  if (r > 1) std::cerr << "(Geometry:getFirstInfGeomSeries):series does not converge" << std::endl;
  return sum * (1 - r);
}

double Geometry::getLengthGeomSeries(double first, double r, double sum) {
  if (r < 0) std::cerr << "(Geometry:getLengthGeomSeries): negative ratio" << std::endl;
  // The sum formula solved for r^n. With first 1, ratio 2 and sum 7, h is 8 and the length log 8 /
  // log 2 = 3. With ratio 0.5 and sum 3, h is -0.5, which no power reaches.
  const double h = sum * (r - 1) / first + 1;
  if (h <= 0) return -1;
  return std::log(h) / std::log(r);
}
