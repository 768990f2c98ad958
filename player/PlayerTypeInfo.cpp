/*
 * Stores one type record's values exactly as given. The constructor goes through setValues, so
 * both fill the same six fields, and the single setters change one field and leave the rest alone.
 */
#include "player/PlayerTypeInfo.h"

PlayerTypeInfo::PlayerTypeInfo(PlayerT type, double attrXValue, double attrYValue, double minXValue,
                               double maxXValue, bool behindBallValue) {
  setValues(type, attrXValue, attrYValue, minXValue, maxXValue, behindBallValue);
}

// Nothing is checked, not even that minX lies below maxX, so the result is true for any input.
bool PlayerTypeInfo::setValues(PlayerT type, double attrXValue, double attrYValue, double minXValue,
                               double maxXValue, bool behindBallValue) {
  playerType = type;
  attrX = attrXValue;
  attrY = attrYValue;
  minX = minXValue;
  maxX = maxXValue;
  behindBall = behindBallValue;
  return true;
}

bool PlayerTypeInfo::setPlayerType(PlayerT type) {
  playerType = type;
  return true;
}

bool PlayerTypeInfo::setAttrX(double value) {
  attrX = value;
  return true;
}

bool PlayerTypeInfo::setAttrY(double value) {
  attrY = value;
  return true;
}

bool PlayerTypeInfo::setMinX(double value) {
  minX = value;
  return true;
}

bool PlayerTypeInfo::setMaxX(double value) {
  maxX = value;
  return true;
}

bool PlayerTypeInfo::setBehindBall(bool value) {
  behindBall = value;
  return true;
}

// Prints, for example, "(2, 0.5, 0.25, -3, 6, 1)" when the flag is set.
void PlayerTypeInfo::show(std::ostream& out) const {
  out << "(" << playerType << ", " << attrX << ", " << attrY << ", " << minX << ", " << maxX << ", "
      << (behindBall ? 1 : 0) << ")\n";
}
