/*
 * Turns the command line and an optional config file into start options and calls on the player.
 * Port, team name and training mode have wrapper types, whose validate overloads refuse bad text
 * while a source is being stored. Once both sources are merged, the notifiers fill the options;
 * help and version then end the start before the player is touched. An exception on the way, even
 * from loading an action file, becomes a printed message and the ERROR outcome.
 */
#include "programs/Options.h"

#include "player/Player.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <vector>

#include <boost/any.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/program_options.hpp>

namespace po = boost::program_options;

namespace {

constexpr const char* CONFIG_FILE = "general-options.cfg";

// The option library reads "-1" as 65535 for an unsigned 16-bit value; a port is
// therefore read as a signed number and checked against 0..65535.
struct PortNumber {
  std::uint16_t value = 0;
};

// The option library needs this to turn the default port into text for the help output.
std::ostream& operator<<(std::ostream& out, const PortNumber& port) { return out << port.value; }

// The library finds this overload through the unused PortNumber pointer. A port given twice in one
// source is an error.
void validate(boost::any& result, const std::vector<std::string>& values, PortNumber*, int) {
  po::validators::check_first_occurrence(result);
  const std::string& text = po::validators::get_single_string(values);
  long number = -1;
  // The whole text must convert: "3100x", an empty text or a number too large for long throws
  // here.
  try {
    number = boost::lexical_cast<long>(text);
  } catch (const boost::bad_lexical_cast&) {
    throw po::invalid_option_value(text);
  }
  if (number < 0 || number > 65535) throw po::invalid_option_value(text);
  result = PortNumber{static_cast<std::uint16_t>(number)};
}

// The team name is sent in the init message as one S-expression atom and compared with
// the "(team NAME)" atoms of seen players, so it must be one non-empty atom.
struct TeamName {
  std::string value;
};

void validate(boost::any& result, const std::vector<std::string>& values, TeamName*, int) {
  po::validators::check_first_occurrence(result);
  const std::string& text = po::validators::get_single_string(values);
  // "Red-1" passes, while "Red 1" and "Red(1)" are refused. The character tests take an unsigned
  // char because a negative value other than EOF is undefined for them.
  const bool oneAtom = !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '(' || c == ')' || std::isspace(byte) || std::iscntrl(byte);
  });
  if (!oneAtom) throw po::invalid_option_value(text);
  result = TeamName{text};
}

struct TrainChoice {
  TrainingMode mode = NORMAL_PLAY;
};

// Matching is exact and case-sensitive, so "RL" is refused. Without the option no notifier runs,
// and the mode stays as the caller set it.
void validate(boost::any& result, const std::vector<std::string>& values, TrainChoice*, int) {
  po::validators::check_first_occurrence(result);
  const std::string& text = po::validators::get_single_string(values);
  if (text == "matlab") {
    result = TrainChoice{TRAIN_MATLAB};
  } else if (text == "cpg") {
    result = TrainChoice{TRAIN_CPG};
  } else if (text == "rl") {
    result = TrainChoice{TRAIN_RL};
  } else {
    throw po::invalid_option_value(text);
  }
}

void PrintVersion() {
  std::cout << "Kestrelvane-Vendrik 3D 2010 Rezad Agent.\n"
            << "A player for the 3D soccer simulation league (simulated Nao).\n"
            << "Built from one source as vendrik-a, vendrik-b and vendrik-c.\n"
            << "\n";
  std::cout.flush();
}

OptionsOutcome Read(int argc, char** argv, Player& player, StartOptions& options) {
  po::options_description generic("Generic options");
  generic.add_options()
      ("help", "produce help message")
      ("version,v", "print version string");

  po::options_description config("Configuration");
  config.add_options()
      ("host", po::value<std::string>(&options.host)->default_value("127.0.0.1"),
       "set host address (default 127.0.0.1)")
      ("port", po::value<PortNumber>()->default_value(PortNumber{3100})
                   ->notifier([&options](const PortNumber& p) { options.port = p.value; }),
       "set connection port value (default 3100)")
      ("teamname,t", po::value<TeamName>(), "set team name")
      ("load", po::value<std::vector<std::string>>(), "load a file to use as action")
      ("logfile,l", po::value<std::string>(&options.logFileName)->default_value(""),
       "specify a file for log storing")
      ("console", po::bool_switch(&options.console), "open the curses console")
      ("train", po::value<TrainChoice>()
                    ->notifier([&options](const TrainChoice& t) { options.trainingMode = t.mode; }),
       "run a trainer instead of playing: matlab, cpg or rl");

  po::options_description hidden("Hidden options");

  po::options_description commandLine;
  commandLine.add(generic).add(config).add(hidden);
  po::options_description configFile;
  // The generic group is left out, so "help" or "version" in the config file is an unknown option
  // and fails the start.
  configFile.add(config).add(hidden);
  po::options_description visible("Allowed options");
  visible.add(generic).add(config);

  po::positional_options_description positional;
  // The count of -1 lets any number of bare arguments count as "load" files.
  positional.add("load", -1);

  po::variables_map map;
  po::store(po::command_line_parser(argc, argv).options(commandLine).positional(positional).run(),
            map);
  std::ifstream file(CONFIG_FILE);
  // A value already stored from the command line is kept, whereas a default gives way to the file.
  // With port 3200 on the command line and 3300 in the file, 3200 stands. A missing file is no
  // error.
  if (file) po::store(po::parse_config_file(file, configFile), map);
  // Writes the merged values into the options, so it must follow both stores.
  po::notify(map);

  if (map.count("help")) {
    std::cout << visible << "\n";
    return OptionsOutcome::EXIT;
  }
  if (map.count("version")) {
    PrintVersion();
    return OptionsOutcome::EXIT;
  }
  if (map.count("teamname")) player.SetTeamName(map["teamname"].as<TeamName>().value);
  if (map.count("load")) {
    for (const std::string& name : map["load"].as<std::vector<std::string>>()) {
      player.LoadActionFile(name);
    }
  }
  return OptionsOutcome::CONNECT;
}

}  // namespace

// The options may already be filled when ERROR is returned, since loading an action file comes
// after the notifiers.
OptionsOutcome ReadOptions(int argc, char** argv, Player& player, StartOptions& options) {
  try {
    return Read(argc, argv, player, options);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return OptionsOutcome::ERROR;
  } catch (...) {
    std::cerr << "Exception of unknown type in program options parsing!\n";
    return OptionsOutcome::ERROR;
  }
}
