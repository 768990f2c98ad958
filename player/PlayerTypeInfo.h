#pragma once

#include "runtime/geometry/VectorTypes.h"

#include <ostream>

/// A player type: the number of one of the nine type records of a formation (0 to 8).
/// The strategy gives meaning to 1 (goalie) and 2; the numbers carry no other names.
enum PlayerT : int {};

/// How one player type turns the ball's position into a place to stand: a share of the
/// ball's x and y added to the home position, and bounds on the resulting x. A plain
/// value, filled once from "formations.conf" and copied freely; any thread that owns it.
class PlayerTypeInfo {
 public:
  /// Unknown factors and bounds, not behind the ball, type 0.
  PlayerTypeInfo() = default;
  PlayerTypeInfo(PlayerT type, double attrX, double attrY, double minX, double maxX, bool behindBall);

  bool setValues(PlayerT type, double attrX, double attrY, double minX, double maxX, bool behindBall);

  bool setPlayerType(PlayerT type);
  PlayerT getPlayerType() const { return playerType; }
  bool setAttrX(double value);
  double getAttrX() const { return attrX; }
  bool setAttrY(double value);
  double getAttrY() const { return attrY; }
  bool setMinX(double value);
  double getMinX() const { return minX; }
  bool setMaxX(double value);
  double getMaxX() const { return maxX; }
  bool setBehindBall(bool value);
  bool getBehindBall() const { return behindBall; }

  /// "(type, attrX, attrY, minX, maxX, behindBall)" and a newline; the flag as 0 or 1.
  void show(std::ostream& out) const;

 private:
  PlayerT playerType{0};         // the file reader never sets it
  double attrX = UnknownDouble;  // share of the ball's x
  double attrY = UnknownDouble;  // share of the ball's y
  double minX = UnknownDouble;   // metres, field frame
  double maxX = UnknownDouble;   // metres, field frame
  bool behindBall = false;       // x never beyond the ball's x
};
