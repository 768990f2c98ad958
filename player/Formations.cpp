/*
 * Reads the team's formations from a text file into five slots and answers where a player should
 * stand for a given ball position. The reader has no keywords: it counts the lines that are
 * neither blank nor comments, and a line's place in its block of nine decides what its numbers
 * mean. Look-ups by formation number first go through SlotOf, which puts the current formation in
 * place of 0 and rejects numbers without a slot. The file has to be read before the look-ups give
 * more than default data.
 */
#include "player/Formations.h"

#include "runtime/link/TextScan.h"
#include "runtime/world/WorldModelCore.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

namespace {

enum class LineRead { LINE, END, TOO_LONG };

// Reads up to the next newline; a last line without one is still a line. Stops reading
// as soon as the line is longer than the limit, so an endless line costs no memory.
LineRead ReadLine(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  // get() returns an int, which keeps the end mark apart from every character a line can hold.
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') return LineRead::LINE;
    // The newline is tested first, so a line of exactly 255 characters passes and the 256th
    // character ends the reading. Comment lines are held to the same limit.
    if (line.size() == static_cast<std::size_t>(Formations::MAX_LINE_LENGTH)) return LineRead::TOO_LONG;
    line.push_back(static_cast<char>(c));
  }
  return any ? LineRead::LINE : LineRead::END;
}

bool IsBlank(const std::string& line) {
  for (char c : line) {
    // isspace needs a value in the range of unsigned char, and a plain char may be negative. A
    // carriage return counts as a space, so an empty line with a Windows line end is blank.
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The nine lines of a formation block, in file order.
enum BlockField {
  // The reader counts through these values, so their order is the file format: moving one changes
  // how files are read.
  FORMATION_NUMBER,
  HOME_X,
  HOME_Y,
  PLAYER_TYPES,
  ATTR_X,
  ATTR_Y,
  BEHIND_BALL,
  MIN_X,
  MAX_X,
  FIELD_COUNT
};

// Fills one field of a block from one line. A number the line lacks reads as 0.
void ReadField(BlockField field, const char* cursor, FormationTypeInfo& formation) {
  // These three lines hold six numbers, one for each player; the remaining ones hold nine, one for
  // each type. Each parse call moves the cursor on, so numbers are taken from left to right.
  if (field == HOME_X || field == HOME_Y || field == PLAYER_TYPES) {
    for (int player = 0; player < FormationTypeInfo::PLAYER_COUNT; ++player) {
      if (field == HOME_X) {
        formation.setXPosHome(static_cast<double>(Parse::parseFirstDouble(&cursor)), player);
      } else if (field == HOME_Y) {
        formation.setYPosHome(static_cast<double>(Parse::parseFirstDouble(&cursor)), player);
      } else {
        int type = Parse::parseFirstInt(&cursor);
        if (!FormationTypeInfo::IsType(type)) {
          std::cerr << "(Formations::readFormations) player type out of range: " << type << "\n";
          // setPlayerType would refuse the bad number and leave the type of an earlier block with
          // the same formation number; 0 replaces it.
          type = 0;
        }
        formation.setPlayerType(PlayerT{type}, player);
      }
    }
    return;
  }
  for (int type = 0; type < FormationTypeInfo::TYPE_COUNT; ++type) {
    // The pointer is not null, because the loop stays below TYPE_COUNT.
    PlayerTypeInfo& info = *formation.getPlayerTypeInfo(type);
    if (field == BEHIND_BALL) {
      // Only 1 sets the flag; 0, 2 or a missing number clears it.
      info.setBehindBall(Parse::parseFirstInt(&cursor) == 1);
      continue;
    }
    const auto value = static_cast<double>(Parse::parseFirstDouble(&cursor));
    if (field == ATTR_X) info.setAttrX(value);
    if (field == ATTR_Y) info.setAttrY(value);
    if (field == MIN_X) info.setMinX(value);
    if (field == MAX_X) info.setMaxX(value);
  }
}

}  // namespace

Formations::Formations(const char* fileName, FormationT formation, int player) {
  if (fileName == nullptr || *fileName == '\0') {
    std::cerr << "(Formations::Formations) No Filename given\n";
  } else if (!readFormations(fileName)) {
    // Construction goes on after a failure: slots the reading did not reach keep unknown home
    // positions and type 0.
    std::cerr << "(Formations::Formations) Error reading file " << fileName << "\n";
  }
  playerInFormation = player;
  currentFormation = formation;
}

bool Formations::readFormations(const char* fileName) {
  std::ifstream in(fileName);
  if (!in) {
    std::cerr << "(readValues::readValues) Could not open file '" << fileName << "'\n";
    return false;
  }
  int field = FORMATION_NUMBER;
  FormationTypeInfo* formation = nullptr;  // null while a block out of range is skipped
  std::string line;
  for (;;) {
    const LineRead read = ReadLine(in, line);
    // A file that ends inside a block also counts as read; the fields it did not reach keep their
    // former values.
    if (read == LineRead::END) return true;
    if (read == LineRead::TOO_LONG) return false;
    // Skipped lines do not advance the field. A '#' marks a comment only in the first column:
    // after a blank, the line counts as data and shifts the meaning of those that follow.
    if (line.empty() || line[0] == '#' || IsBlank(line)) continue;

    const char* cursor = line.c_str();
    if (field == FORMATION_NUMBER) {
      const int number = Parse::parseFirstInt(&cursor);
      formation = nullptr;
      if (number >= 0 && number < FORMATION_COUNT) {
        // A second block with the same number writes over the first.
        formation = &formationTypeInfos[number];
      } else {
        std::cerr << "(Formations::readFormations) formation number out of range: " << number << "\n";
      }
    } else if (formation != nullptr) {
      ReadField(static_cast<BlockField>(field), cursor, *formation);
    }
    // The count also advances through a block that is skipped, so its eight other lines are used
    // up and the next block's number is read as a number.
    field = (field + 1) % FIELD_COUNT;
  }
}

Vector2D Formations::getStrategicPosition(int player, Vector2D ball, double maxX, bool /*unused*/,
                                          double widthRatio, FormationT formation) const {
  const int slot = SlotOf(formation);
  // The player test must come before the record is dereferenced below, since an index outside 0 to
  // 5 gives a null pointer.
  if (slot == -1 || !FormationTypeInfo::IsPlayer(player)) return UnknownVector2D;
  const FormationTypeInfo& info = formationTypeInfos[slot];
  const Vector2D home = info.getPosHome(player);
  const PlayerTypeInfo& type = *info.getPlayerTypeInfoOfPlayer(player);

  // With home y 2, ball y 4 and attrY 0.25 the player stands at y 3, before the limit to the
  // field's width.
  double y = home.y + ball.y * type.getAttrY();
  const double halfWidth = widthRatio * 0.5 * WorldModelCore::FIELD_WIDTH;
  if (std::fabs(y) > halfWidth) y = y >= 0 ? halfWidth : -halfWidth;

  double x = home.x + ball.x * type.getAttrX();
  // The order of the x limits decides which one wins. Home x 1, ball x -4 and attrX 0.5 give -1;
  // the ball rule pulls that back to -4, and a type minimum of -3 moves it forward to -3, ahead of
  // the ball again. The caller's maxX comes last and overrides even the type's minimum: with maxX
  // -5 the result is -5.
  if (type.getBehindBall() && x > ball.x) x = ball.x;
  if (x > type.getMaxX()) {
    x = type.getMaxX();
  } else if (x < type.getMinX()) {
    x = type.getMinX();
  }
  if (x > maxX) x = maxX;
  return Vector2D(static_cast<float>(x), static_cast<float>(y));
}

bool Formations::setFormation(FormationT formation) {
  if (formation < 0 || formation >= FORMATION_COUNT) return false;
  currentFormation = formation;
  return true;
}

FormationTypeInfo Formations::getFormationTypeInfo(FormationT formation) const {
  const int slot = SlotOf(formation);
  return slot == -1 ? FormationTypeInfo() : formationTypeInfos[slot];
}

bool Formations::setPlayerInFormation(int player) {
  playerInFormation = player;
  return true;
}

int Formations::getPlayerInFormation(VisionObject object) const {
  // The difference is not checked here; getPlayerType answers 0 for an index outside 0 to 5.
  return object == INVALID_OBJECT ? playerInFormation : object - TEAMMATE_1;
}

PlayerT Formations::getPlayerType(int player, FormationT formation) const {
  if (player == -1) player = playerInFormation;
  const int slot = SlotOf(formation);
  return slot == -1 ? PlayerT{0} : formationTypeInfos[slot].getPlayerType(player);
}

PlayerT Formations::getPlayerType(VisionObject object, FormationT formation) const {
  // No stand-in here: INVALID_OBJECT names no player, so it has no data and reads as 0.
  const int slot = SlotOf(formation);
  return slot == -1 ? PlayerT{0} : formationTypeInfos[slot].getPlayerType(object - TEAMMATE_1);
}

void Formations::show(std::ostream& out) const {
  for (const FormationTypeInfo& info : formationTypeInfos) info.show(out);
  out << "Current formation: " << currentFormation << "\n";
  // The last line is left open, without a newline.
  out << "Player nr in formation: " << playerInFormation;
}

int Formations::SlotOf(FormationT formation) const {
  // Slot 0 can be reached only while it is the current formation, because an argument of 0 is
  // replaced first. The range test follows the replacement, as the constructor stores its
  // formation unchecked.
  const int slot = formation == 0 ? currentFormation : formation;
  return slot >= 0 && slot < FORMATION_COUNT ? slot : -1;
}
