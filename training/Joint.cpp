/*
 * Loads one dimension's grid from a text record and moves a value over it at random. Init must
 * succeed before the other methods mean anything, since they all divide by or multiply with the
 * range it stores. Initialize picks a grid point outright, while ExploreNext takes a neighbouring
 * one and falls back on Initialize when no neighbour fits.
 */
#include "training/Joint.h"

#include "runtime/logging/Exception.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// Two steps and the value itself: a move of -1, 0 or +1 grid steps.
bool AnyMoveInRange(double value, int min, int max, int step) {
  // Uses the same truncated sum as ExploreNext, so a true result guarantees that its retry loop
  // has a draw it can accept.
  for (int move = -1; move <= 1; ++move) {
    const double n = std::trunc(value + static_cast<double>(move) * step);
    if (n >= min && n <= max) return true;
  }
  return false;
}

}  // namespace

void Joint::Init(int id, const std::string& fileName) {
  const std::string where = "state space file \"" + fileName + "\", id " + std::to_string(id);
  std::ifstream file(fileName);
  if (!file) throw Exception("Cannot open " + where);
  int recordId = 0;
  // A record that cannot be read ends the search: skipping past it would take the
  // numbers of the next record for its id.
  bool found = false;
  while (file >> recordId) {
    if (recordId == id) {
      found = true;
      break;
    }
    int skipped = 0;
    if (!(file >> skipped >> skipped >> skipped)) break;
  }
  int newMin = 0;
  int newMax = 0;
  int newStep = 0;
  if (!found || !(file >> newMin >> newMax >> newStep)) throw Exception("No record in " + where);
  if (newStep <= 0) throw Exception("Step not above 0 in " + where);
  if (newMax < newMin) throw Exception("Max below min in " + where);
  // Widened before subtracting, because max - min can exceed an int. For -10 to 10 in steps of 5
  // this gives 20 / 5 + 1 = 5 points.
  const long long count = (static_cast<long long>(newMax) - newMin) / newStep + 1;
  if (count > INT_MAX) throw Exception("Too many grid points in " + where);
  // Stored only after every check, so a throw leaves the previous range intact.
  min = newMin;
  max = newMax;
  step = newStep;
}

int Joint::GetStateCount() const {
  return static_cast<int>((static_cast<long long>(max) - min) / step + 1);
}

int Joint::GetStateIndex() const { return static_cast<int>((value - min) / step); }

void Joint::Initialize() {
  value = static_cast<double>(step) * (std::rand() % GetStateCount()) + min;
}

void Joint::ExploreNext() {
  if (!AnyMoveInRange(value, min, max, step)) Initialize();
  double n = 0;
  do {
    n = std::trunc(value + static_cast<double>((std::rand() % 3) - 1) * step);
  } while (n < min || n > max);
  value = n;
}

// With min -10 and step 5 this is 2, the index of the value 0.
int Joint::GetShiftSize() const { return std::abs(min) / step; }
