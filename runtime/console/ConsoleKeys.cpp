/*
 * Turns a key press, with the typed line for keys that ask for one, into a change of the console
 * state and a reply. The reply carries the text to show and any request to save, send, set a
 * velocity or stop; none of these is carried out here, while state files are opened directly
 * through the state. Selection keys change the part or joint number first, and the joint that the
 * arrow keys act on is then looked up once at the end of the same call.
 */
#include "runtime/console/ConsoleKeys.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include <curses.h>

namespace {

using JointSelection::Part;

constexpr const char* BANNER =
    "User command input activated, to see available commands enter 'help' or 'h'\n";

constexpr const char* HELP =
    "\t* h: this help!\n"
    "\t* a <act name>: run an action after the current action\n"
    "\t* a stop: stop current action\n"
    "\t* w <state name>: save the current agent state in the file\n"
    "\t* f <file name>: open state file with the given name\n"
    "\t   for writing. (default: states.st)\n"
    "\t* o <command>: 'command' will be sent to the server directly\n"
    "\t* e: select neck\n"
    "\t* s/d: select left/right hand\n"
    "\t* z/c: select left/right leg\n"
    "\t* 1..6: select joint number\n"
    "\t* Arrow keys: increase/decrease joint velocity\n"
    "\t* q: quit!\n"
    "\n";

// printf into a string; every text here is short, but a typed line may be 99 long.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Works in two passes, the first only measuring the length. The first pass uses up its argument
// list, so the second needs the copy made beforehand.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The closing null that vsnprintf writes lands on the string's own terminator, hence the size
  // plus one.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for non-ASCII bytes.
bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

// A blank, a parenthesis or a "/" in a State block's name breaks the block or is cut
// by the motion-file loader, and an empty name leaves the name item without a value:
// each spoils the whole state file for loading.
bool IsValidStateName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsNameCharacter);
}

// No "/" and no leading "." keep the file directly under the prefix folder.
bool IsValidFileName(const std::string& name) {
  // "walk.st" passes, while ".st" and "a/b" are refused.
  return !name.empty() && name.front() != '.' &&
         std::all_of(name.begin(), name.end(),
                     [](char c) { return IsNameCharacter(c) || c == '.'; });
}

// The typed number is checked against the part, and so is a kept number when the part
// changes, so the selection never names a joint outside the selected part.
std::string ClampJointNumber(ConsoleState& state) {
  // An empty result means the number fitted. If the part's highest number is 4, a kept 6 becomes 4
  // and the text reports both the error and the new number. Only the upper end is checked, as the
  // digit keys start at 1.
  const int highest = JointSelection::HighestJointNumber(state.part);
  if (state.jointNumber <= highest) return {};
  state.jointNumber = highest;
  return "Illegal joint number!\n" + Format("joint number: %d\n", state.jointNumber);
}

std::string SelectPart(ConsoleState& state, Part part, const char* text) {
  // The part has to be stored before the clamp, which reads the highest number from it.
  state.part = part;
  return text + ClampJointNumber(state);
}

std::string SelectJointNumber(ConsoleState& state, int number) {
  state.jointNumber = number;
  std::string text = ClampJointNumber(state);
  // Written only when nothing was clamped, because the clamp's own text already names the number.
  if (text.empty()) text = Format("joint number: %d\n", state.jointNumber);
  return text;
}

// delta is a double added to the stored float, as the rates have always been kept.
void ChangeRate(ConsoleState& state, bool first, double delta, ConsoleReply& reply) {
  // Rates are kept per joint, so selecting another joint and coming back continues from the
  // earlier values.
  ConsoleState::Rates& rates = state.rates[state.currentJoint];
  float& rate = first ? rates.first : rates.second;
  rate = static_cast<float>(rate + delta);
  // Both rates go into the request although only one changed, since a velocity command takes the
  // pair.
  reply.velocity = ConsoleReply::JointVelocity{state.currentJoint, rates.first, rates.second};
  reply.text = Format("(%s %f %f)\n", NaoBot::JointEffector[state.currentJoint],
                      static_cast<double>(rates.first), static_cast<double>(rates.second));
}

}  // namespace

std::string StartConsole(ConsoleState& state) {
  std::string text = BANNER;
  // A failed open only adds an error line; the console still starts, and the 'f' key can choose
  // another file.
  if (!state.OpenStateFile(ConsoleState::DEFAULT_STATE_FILE)) {
    text += Format("ERROR: cannot open file %s for writing states!\n",
                   ConsoleState::DEFAULT_STATE_FILE);
  }
  return text;
}

// The keys listed here are the ones whose cases in HandleConsoleKey use the typed line. A key
// added to one switch with a line to read must be added to the other, and null means that no text
// is asked for.
const char* ConsolePrompt(int key) {
  switch (key) {
    case 'a': return "action name: ";
    case 'w': return "state name: ";
    case 'f': return "file name: ";
    case 'o': return "command: ";
    default: return nullptr;
  }
}

ConsoleReply HandleConsoleKey(ConsoleState& state, int key, const std::string& line) {
  ConsoleReply reply;
  switch (key) {
    case 'h':
      reply.text = HELP;
      break;
    case 'a':
      reply.text = Format("Set as next action: %s\n", line.c_str());
      break;
    case 'w':
      // saveName is set only for a valid name, so a refused one yields just the error text.
      if (IsValidStateName(line)) {
        reply.saveName = line;
      } else {
        reply.text = Format("ERROR: invalid state name: %s\n", line.c_str());
      }
      break;
    case 'f': {
      if (!IsValidFileName(line)) {
        reply.text = Format("ERROR: invalid file name: %s\n", line.c_str());
        break;
      }
      // Built before the open so that both the success and the error text can name the full path.
      const std::string path = state.StateFilePath(line);
      reply.text = state.OpenStateFile(line)
                       ? Format("State file set to: %s\n", path.c_str())
                       : Format("ERROR: cannot open file %s for writing states!\n", path.c_str());
      break;
    }
    case 'o':
      reply.send = line;
      break;
    case 'e':
      reply.text = SelectPart(state, JointSelection::NECK, "Neck selected\n");
      break;
    case 's':
      reply.text = SelectPart(state, JointSelection::LEFT_HAND, "Left hand selected\n");
      break;
    case 'd':
      reply.text = SelectPart(state, JointSelection::RIGHT_HAND, "Right hand selected\n");
      break;
    case 'z':
      reply.text = SelectPart(state, JointSelection::LEFT_LEG, "Left leg selected\n");
      break;
    case 'c':
      reply.text = SelectPart(state, JointSelection::RIGHT_LEG, "Right leg selected\n");
      break;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
      reply.text = SelectJointNumber(state, key - '0');
      break;
    // Left and right change the first rate, up and down the second. From 0.2, one press of left
    // gives 0.3 and one press of right gives 0.1.
    case KEY_LEFT:
      ChangeRate(state, true, 0.1, reply);
      break;
    case KEY_RIGHT:
      ChangeRate(state, true, -0.1, reply);
      break;
    case KEY_UP:
      ChangeRate(state, false, 0.1, reply);
      break;
    case KEY_DOWN:
      ChangeRate(state, false, -0.1, reply);
      break;
    case 'q':
      reply.text = "Exiting...\n";
      // Only raises a flag in the reply; the rest of this call still runs.
      reply.stop = true;
      break;
    default:
      reply.text = Format("Unknown command entered: %c\n", key);
      break;
  }

  // Comparing with what was last shown limits the lookup and the rates line to real changes:
  // choosing the same part again prints only its selection text. This must come after the switch,
  // since a single key can change the part and, through the clamp, the number as well.
  if (state.part != state.shownPart || state.jointNumber != state.shownJointNumber) {
    state.currentJoint = JointSelection::GetJoint(state.part, state.jointNumber);
    const ConsoleState::Rates& rates = state.rates[state.currentJoint];
    reply.text += Format("Current rates: %f %f\n", static_cast<double>(rates.first),
                         static_cast<double>(rates.second));
    state.shownPart = state.part;
    state.shownJointNumber = state.jointNumber;
  }
  return reply;
}
