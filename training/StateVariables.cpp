/*
 * Does the Runge-Kutta stage arithmetic on x and v member by member, returning new values and
 * leaving the operands of the binary operators untouched.
 */
#include "training/StateVariables.h"

StateVariables StateVariables::operator=(const StateVariables& other) {
  x = other.x;
  v = other.v;
  return *this;
}

StateVariables StateVariables::operator+(const StateVariables& other) const {
  return {x + other.x, v + other.v, 0};
}

StateVariables StateVariables::operator-(const StateVariables& other) const {
  return {x - other.x, v - other.v, 0};
}

StateVariables StateVariables::operator*(float factor) const { return {x * factor, v * factor, 0}; }

StateVariables StateVariables::operator/(float divisor) const {
  // Catches -0 too; a NaN divisor passes and yields NaN.
  if (divisor == 0) return {0, 0, 0};
  return {x / divisor, v / divisor, 0};
}
