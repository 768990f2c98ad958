#pragma once

#include <string>

/// One dimension of the reinforcement-learning state space: a grid of whole numbers
/// min, min + step, ..., up to max, and the current value on it.
///
/// The ranges come from the state-space file, four whitespace-separated integers per
/// record, "id min max step", records in any order and spread over lines as they like.
/// Owned by its `State`; one thread.
class Joint {
 public:
  /// The state-space file, in the working directory.
  static constexpr const char* STATE_SPACE_FILE = "test.txt";

  /// Reads the first record with this id from the state-space file into min, max and
  /// step; the value stays. Throws Exception naming the file and the id when the file
  /// cannot be opened, holds no such record (the search ends at the first number that
  /// cannot be read), or the record's step is not above 0, its max below its min or its
  /// grid longer than an int can count.
  void Init(int id, const std::string& fileName = STATE_SPACE_FILE);

  /// Grid points from min to max: (max - min) / step + 1.
  int GetStateCount() const;
  /// (value - min) / step, truncated toward zero.
  int GetStateIndex() const;
  /// A grid value drawn uniformly with `rand`.
  void Initialize();
  /// A random move of -1, 0 or +1 steps that stays within min and max, one `rand`
  /// draw per try. A value from which no such move lands in range is first drawn
  /// anew with Initialize, so the search always ends.
  void ExploreNext();
  double GetData() const { return value; }
  /// Does nothing: exploitation is not part of the trainer yet.
  void Exploit(int) {}
  int GetIntervalLength() const { return max - min; }
  int GetShiftSize() const;

  double value = 0;
  int min = 0;
  int max = 0;
  int step = 1;
};
