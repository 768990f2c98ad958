/*
 * Wires twelve neurons, paired in six oscillators, into a network and advances it one time step
 * per call. Weights and parameters come from the caller's arrays or from a configuration file;
 * both routes set the neurons first and then append connections through SetNetParams. Since wiring
 * only appends, ClearInputs has to come before a rewiring that should replace the old connections.
 */
#include "training/CPGNet.h"

#include "runtime/logging/Logger.h"

#include <fstream>
#include <string>

#include <boost/program_options.hpp>

CPGNet::CPGNet() {
  for (int i = 0; i < OSCILLATOR_COUNT; ++i) oscillators[i].SetID(i);
}

void CPGNet::GetNewOutputs(float* out, const float* feedback) {
  Update(feedback);
  for (int i = 0; i < OSCILLATOR_COUNT; ++i) {
    out[i] = oscillators[i].Output();
    oscillators[i].UpdateCycleInfo();
  }
}

void CPGNet::Update(const float* feedback) {
  // Two passes: advancing an oscillator inside this loop would let later ones read its new state.
  // Oscillator 5 gets the feedback from values 10 and 11 on.
  for (int i = 0; i < OSCILLATOR_COUNT; ++i) oscillators[i].PreUpdate(dt, feedback + 2 * i);
  for (Oscillator& oscillator : oscillators) oscillator.UpdateState();
}

void CPGNet::SetParameters(const float neuronParams[][Neuron::PARAM_COUNT],
                           const float oscParams[][2], const float net[][NEURON_COUNT]) {
  SetNeuronParams(neuronParams);
  SetOscParams(oscParams);
  SetNetParams(net);
}

void CPGNet::SetNeuronParams(const float neuronParams[][Neuron::PARAM_COUNT]) {
  for (int n = 0; n < NEURON_COUNT; ++n) NeuronNumber(n).SetAllParams(neuronParams[n], 0, 0, 0);
}

void CPGNet::SetOscParams(const float oscParams[][2]) {
  for (int i = 0; i < OSCILLATOR_COUNT; ++i) {
    Oscillator& o = oscillators[i];
    o.second.AddInput(o.first, oscParams[i][0], Input::Transformation::LINEAR);
    o.first.AddInput(o.second, oscParams[i][1], Input::Transformation::LINEAR);
  }
}

void CPGNet::SetNetParams(const float net[][NEURON_COUNT]) {
  for (int i = 0; i < NEURON_COUNT; ++i) {
    for (int j = 0; j < NEURON_COUNT; ++j) {
      if (net[i][j] != 0) {
        // The row sends and the column receives: net[0][3] = 0.5 gives neuron 3, the second of
        // oscillator 1, an input from neuron 0.
        NeuronNumber(j).AddInput(NeuronNumber(i), net[i][j], Input::Transformation::LINEAR);
      }
    }
  }
}

void CPGNet::ClearInputs() {
  for (Oscillator& o : oscillators) {
    // An oscillator is a generator with inputs of its own, besides those of its two neurons, so
    // three lists are emptied.
    o.inputs.clear();
    o.first.inputs.clear();
    o.second.inputs.clear();
  }
}

void CPGNet::Connect(PatternGenerator& a, PatternGenerator& b, float weight,
                     Input::Transformation t) {
  b.AddInput(a, weight, t);
}

void CPGNet::LoadParameters(const std::string& fileName) {
  namespace po = boost::program_options;

  std::ifstream file(fileName);
  if (!file) {
    MessageComposer(2) << "Cannot open the network parameter file " << fileName;
    return;
  }

  // A parameter the file leaves out keeps the value the neuron has now.
  float neuronParams[NEURON_COUNT][Neuron::PARAM_COUNT];
  for (int n = 0; n < NEURON_COUNT; ++n) {
    for (int p = 0; p < Neuron::PARAM_COUNT; ++p) neuronParams[n][p] = NeuronNumber(n).params[p];
  }
  float net[NEURON_COUNT][NEURON_COUNT] = {};

  po::options_description generic("Generic Parameters");
  generic.add_options()("generic.num-oscs", "number of oscillators");
  generic.add_options()("generic.num-neurons", "number of neurons per oscillators");

  static const char* const suffixes[Neuron::PARAM_COUNT] = {"TR", "TA", "B", "Q", "S"};
  po::options_description neurons("Neurons Parameters");
  for (int n = 0; n < NEURON_COUNT; ++n) {
    for (int p = 0; p < Neuron::PARAM_COUNT; ++p) {
      const std::string key = "neuron" + std::to_string(n) + suffixes[p];
      // No default here: notify writes only the keys the file names, so the values filled in above
      // survive. "neuron7B" lands in neuronParams[7][2].
      neurons.add_options()(key.c_str(), po::value<float>(&neuronParams[n][p]), suffixes[p]);
    }
  }

  po::options_description connections("Net Parameters");
  // Only pairs with u < v become keys, 66 in all; the diagonal and the lower triangle stay 0,
  // which SetNetParams skips.
  for (int u = 0; u < NEURON_COUNT - 1; ++u) {
    for (int v = u + 1; v < NEURON_COUNT; ++v) {
      const std::string key = std::to_string(u) + "->" + std::to_string(v);
      connections.add_options()(key.c_str(), po::value<float>(&net[u][v])->default_value(0),
                                "connection parameters");
    }
  }

  po::options_description all;
  all.add(generic).add(neurons).add(connections);
  po::variables_map values;
  po::store(po::parse_config_file(file, all), values);
  po::notify(values);

  // Until here only local arrays were written, so a parsing or conversion error that throws above
  // leaves the network as it was.
  for (int n = 0; n < NEURON_COUNT; ++n) NeuronNumber(n).SetAllParams(neuronParams[n], 0, 0, 0);
  SetNetParams(net);
}
