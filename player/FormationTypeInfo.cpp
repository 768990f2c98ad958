/*
 * Keeps the tables of one formation behind index checks, so that a bad player or type number ends
 * in a refusal or a neutral answer and not in an access outside an array. A player leads to its
 * record in two steps: playerType gives a number, and that number picks one of the nine records.
 * Home positions belong to single players, while a record is shared by the players of its type.
 */
#include "player/FormationTypeInfo.h"

#include <cstdio>

namespace {

void PrintNumber(std::ostream& out, double value) {
  // Formatting goes through a buffer so that the stream's own precision and flags neither matter
  // nor change; 0.5 prints as "0.50 ". Text beyond 63 characters would be cut.
  char text[64];
  std::snprintf(text, sizeof(text), "%3.2f ", value);
  out << text;
}

void PrintInteger(std::ostream& out, int value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%5d ", value);
  out << text;
}

}  // namespace

bool FormationTypeInfo::setFormationType(FormationT type) {
  formationType = type;
  return true;
}

bool FormationTypeInfo::setPosHome(Vector2D position, int player) {
  if (!IsPlayer(player)) return false;
  posHome[player] = position;
  return true;
}

bool FormationTypeInfo::setXPosHome(double x, int player) {
  if (!IsPlayer(player)) return false;
  // Only x changes and y keeps its value, so a position that began unknown is complete only after
  // setYPosHome has run too.
  posHome[player].x = static_cast<float>(x);
  return true;
}

bool FormationTypeInfo::setYPosHome(double y, int player) {
  if (!IsPlayer(player)) return false;
  posHome[player].y = static_cast<float>(y);
  return true;
}

Vector2D FormationTypeInfo::getPosHome(int player) const {
  return IsPlayer(player) ? posHome[player] : UnknownVector2D;
}

bool FormationTypeInfo::setPlayerType(PlayerT type, int player) {
  // A type without a record would send every look-up of this player past the table.
  if (!IsPlayer(player) || !IsType(type)) return false;
  playerType[player] = type;
  return true;
}

PlayerT FormationTypeInfo::getPlayerType(int player) const {
  return IsPlayer(player) ? playerType[player] : PlayerT{0};
}

PlayerTypeInfo* FormationTypeInfo::getPlayerTypeInfo(int type) {
  // The pointer leads into this object: writes through it change the formation, and it must not
  // outlive it.
  return IsType(type) ? &playerTypeInfo[type] : nullptr;
}

const PlayerTypeInfo* FormationTypeInfo::getPlayerTypeInfo(int type) const {
  return IsType(type) ? &playerTypeInfo[type] : nullptr;
}

PlayerTypeInfo* FormationTypeInfo::getPlayerTypeInfoOfPlayer(int player) {
  // Two players of one type get the same record, so a change made for one holds for both.
  return IsPlayer(player) ? getPlayerTypeInfo(playerType[player]) : nullptr;
}

const PlayerTypeInfo* FormationTypeInfo::getPlayerTypeInfoOfPlayer(int player) const {
  return IsPlayer(player) ? getPlayerTypeInfo(playerType[player]) : nullptr;
}

bool FormationTypeInfo::setPlayerTypeInfo(const PlayerTypeInfo& info, int type) {
  if (!IsType(type)) return false;
  playerTypeInfo[type] = info;
  return true;
}

void FormationTypeInfo::show(std::ostream& out) const {
  // In the first three lines column i belongs to player i; in the other five it belongs to type i.
  for (const Vector2D& home : posHome) PrintNumber(out, home.x);
  out << "\n";
  for (const Vector2D& home : posHome) PrintNumber(out, home.y);
  out << "\n";
  for (PlayerT type : playerType) PrintInteger(out, type);
  out << "\n";
  for (const PlayerTypeInfo& info : playerTypeInfo) PrintNumber(out, info.getAttrX());
  out << "\n";
  for (const PlayerTypeInfo& info : playerTypeInfo) PrintNumber(out, info.getAttrY());
  out << "\n";
  for (const PlayerTypeInfo& info : playerTypeInfo) PrintInteger(out, info.getBehindBall() ? 1 : 0);
  out << "\n";
  for (const PlayerTypeInfo& info : playerTypeInfo) PrintNumber(out, info.getMinX());
  out << "\n";
  for (const PlayerTypeInfo& info : playerTypeInfo) PrintNumber(out, info.getMaxX());
  out << "\n";
}
