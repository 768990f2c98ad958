#pragma once

/// A run of calls the deciding loop makes once a cycle, such as a hold before a robot or a
/// yield of the ball: a call more than GAP_S after the last one, or at a time before it (a
/// session of the server begun anew), begins a new run.
class CallRun {
 public:
  static constexpr float GAP_S = 0.1f;

  /// Counts a call at server time `now` (s); the seconds since its run began.
  float Extend(float now);
  /// The next call begins a new run.
  void End();

 private:
  float started_ = 0;  // server time the run began
  float last_ = -1;    // server time of the last call; -1 for none
};
