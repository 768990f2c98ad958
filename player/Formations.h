#pragma once

#include "player/FormationTypeInfo.h"
#include "player/PlayerTypeInfo.h"
#include "runtime/geometry/VectorTypes.h"

#include <ostream>

/// The team's formations, read once from "formations.conf": for each of up to five
/// formations every player's home position and type, and the rule that turns the
/// ball's position into the place a player should stand (its strategic position).
///
/// Owned by the player, built on the main thread during its construction, then read and
/// changed (current formation, player in formation) by the deciding thread only.
///
/// A team is six players, indexes 0 to 5. For any other index, and for a formation
/// number outside 0 to 4, there is no data: positions are UnknownVector2D and types 0.
class Formations {
 public:
  static constexpr int FORMATION_COUNT = 5;
  /// Longest line the reader takes, in characters; a longer one ends the reading.
  static constexpr int MAX_LINE_LENGTH = 255;

  /// Reads `fileName` (complaints on standard error) and sets the current formation
  /// and the player in formation, whether the reading succeeded or not.
  Formations(const char* fileName, FormationT formation, int playerInFormation);

  /// Reads blocks of nine lines (formation number, six home x, six home y, six types,
  /// then nine each of attrX, attrY, behindBall, minX, maxX) into their slots. False
  /// when the file cannot be opened or a line is too long (the values read before it
  /// stay).
  bool readFormations(const char* fileName);

  /// Where `player` should stand in `formation` (0: the current one) for the ball at
  /// `ball`: the home position plus the type's share of the ball's position, y within
  /// half the field width times `widthRatio`, x within the type's bounds, behind the
  /// ball when the type says so, and not above `maxX`. `unused` is not read.
  Vector2D getStrategicPosition(int player, Vector2D ball, double maxX, bool unused,
                                double widthRatio, FormationT formation) const;

  /// False, and no change, for a number outside 0 to 4.
  bool setFormation(FormationT formation);
  FormationT getFormation() const { return currentFormation; }
  /// A copy of the formation's record (0: the current one); a default record for a
  /// number outside 0 to 4.
  FormationTypeInfo getFormationTypeInfo(FormationT formation) const;
  bool setPlayerInFormation(int player);
  /// The player in formation for INVALID_OBJECT, else the object's number minus 9
  /// (TEAMMATE_1 is index 0).
  int getPlayerInFormation(VisionObject object) const;
  /// The type of `player` (-1: the player in formation) in `formation` (0: current).
  PlayerT getPlayerType(int player, FormationT formation) const;
  /// The type of the player at the object's number minus 9; 0 for INVALID_OBJECT.
  PlayerT getPlayerType(VisionObject object, FormationT formation) const;

  /// Every slot's record, then "Current formation: N" and "Player nr in formation: P".
  void show(std::ostream& out) const;

 private:
  /// The slot a look-up's formation argument names, or -1 for none.
  int SlotOf(FormationT formation) const;

  FormationTypeInfo formationTypeInfos[FORMATION_COUNT];
  FormationT currentFormation{0};
  int playerInFormation = 0;
};
