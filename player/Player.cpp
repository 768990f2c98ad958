#include "player/Player.h"

#include "runtime/logging/Exception.h"

#include <fstream>
#include <iostream>

#include <boost/program_options.hpp>

namespace po = boost::program_options;

Player::Player(const std::string& teamName) {
  SetTeamName(teamName);
  LoadConfigFile("options.cfg");
}

void Player::LoadActionFile(const std::string& fileName) {
  throw Exception("No motion system can load " + fileName + " yet");
}

void Player::LoadConfigFile(const std::string& fileName) {
  try {
    bool sync = false;
    po::options_description description("player Options");
    description.add_options()("sync-mode", po::value<bool>(&sync)->default_value(false)->implicit_value(true),
                              " run agent in sync mode with server");
    std::ifstream file(fileName);
    if (!file) return;
    po::variables_map values;
    po::store(po::parse_config_file(file, description, false), values);
    po::notify(values);
    // Only a file read without error decides.
    syncMode = sync;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "Player: Exception of unknown type in program options parsing!\n";
  }
}
