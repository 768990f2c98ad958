#pragma once

#include "training/Input.h"
#include "training/Neuron.h"
#include "training/Oscillator.h"
#include "training/PatternGenerator.h"

#include <string>

/// The central pattern generator of the gait: six oscillators, each a pair of mutually
/// inhibiting neurons, stepped together every control cycle. Their six outputs drive
/// six leg joints as velocities.
///
/// Neurons are numbered 0 to 11: neuron n is `first` of oscillator n / 2 when n is
/// even and `second` when n is odd. The parameter arrays callers pass, row-major:
/// - neuron parameters [12][5]: row n holds TR, TA, B, Q, S of neuron n;
/// - oscillator parameters [6][2]: [i][0] is the weight with which oscillator i's
///   second neuron receives its first, [i][1] the reverse;
/// - network matrix [12][12]: [i][j] is the weight with which neuron j receives
///   neuron i; 0 means no connection.
///
/// Wiring appends: every `SetParameters` adds its connections to those already there,
/// and their contributions add up. `ClearInputs` starts afresh.
///
/// Owned by its trainer, which wires it and steps it; it holds no lock, so the owner
/// keeps wiring and stepping apart. A step allocates nothing while no generator records.
class CPGNet {
 public:
  static constexpr int OSCILLATOR_COUNT = 6;
  static constexpr int NEURON_COUNT = 12;
  static constexpr int FEEDBACK_COUNT = 12;  // two per oscillator, in oscillator order

  CPGNet();
  CPGNet(const CPGNet&) = delete;
  CPGNet& operator=(const CPGNet&) = delete;

  /// One synchronous step of dt: every neuron computes its stage increments from the
  /// states before the step, then all states advance. out receives the six oscillator
  /// outputs; then each recording generator records.
  void GetNewOutputs(float* out, const float* feedback);
  /// The same step without outputs and without recording.
  void Update(const float* feedback);

  /// Sets every neuron's parameters with state {0, 0, 0}, then appends the oscillator
  /// couplings and the matrix's connections.
  void SetParameters(const float neuronParams[][Neuron::PARAM_COUNT], const float oscParams[][2],
                     const float net[][NEURON_COUNT]);
  void SetNeuronParams(const float neuronParams[][Neuron::PARAM_COUNT]);
  void SetOscParams(const float oscParams[][2]);
  /// Appends one LINEAR input per entry that is not 0 (NaN counts as not 0).
  void SetNetParams(const float net[][NEURON_COUNT]);
  /// Removes every input of every generator, so that the next `SetParameters` gives
  /// the network only its own connections.
  void ClearInputs();

  /// b receives a with that weight and transformation.
  void Connect(PatternGenerator& a, PatternGenerator& b, float weight, Input::Transformation t);

  /// Reads neuron parameters and connections from a configuration file ("key = value"
  /// lines): "neuron<n><TR|TA|B|Q|S>" for n = 0..11, "<U>-><V>" for 0 <= U < V <= 11,
  /// and "generic.num-oscs", "generic.num-neurons" (declared without a value). Every
  /// neuron then gets its parameters (a parameter the file does not name keeps its
  /// value) with state {0, 0, 0}, and the connections are appended; the oscillators'
  /// own couplings are not applied. A file that cannot be opened changes nothing (a
  /// level-2 line); an undeclared key or a value that is not a number throws the
  /// options library's error.
  void LoadParameters(const std::string& fileName);

  /// Neuron number n (0..11).
  Neuron& NeuronNumber(int n) {
    return n % 2 == 0 ? oscillators[n / 2].first : oscillators[n / 2].second;
  }

  Oscillator oscillators[OSCILLATOR_COUNT];
  float dt = 0.01f;  // seconds per step
};
