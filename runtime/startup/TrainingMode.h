#pragma once

/// What the process runs after connecting: one of the three trainers, or a match.
enum TrainingMode {
  TRAIN_MATLAB = 0,  // MatlabTrainer, fed by the external optimiser
  TRAIN_CPG = 1,     // CpgTrainer, the pattern-generator trainer
  TRAIN_RL = 2,      // RLTrainer
  NORMAL_PLAY = 3    // BaseAgent::Run
};
