#pragma once

#include "player/PlayerTypeInfo.h"
#include "runtime/geometry/VectorTypes.h"

#include <ostream>

/// A formation number: the slot of a formation (0 to 4). As an argument of the look-ups
/// of Formations, 0 stands for the current formation.
enum FormationT : int {};

/// One formation: the home position and player type of each of the six players of a
/// team, and the nine type records the players' types index. A plain value, copied
/// where Formations hands it out; any thread that owns it.
///
/// Player indexes outside 0 to 5 and type numbers outside 0 to 8 have no data: their
/// setters do nothing and return false, the look-ups give an unknown home position,
/// type 0 or no record (a null pointer).
class FormationTypeInfo {
 public:
  static constexpr int PLAYER_COUNT = 6;
  static constexpr int TYPE_COUNT = 9;

  /// Unknown home positions, every player of type 0, default type records.
  FormationTypeInfo() = default;

  bool setFormationType(FormationT type);
  FormationT getFormationType() const { return formationType; }

  bool setPosHome(Vector2D position, int player);
  bool setXPosHome(double x, int player);
  bool setYPosHome(double y, int player);
  /// Metres, field frame; UnknownVector2D for an index without data.
  Vector2D getPosHome(int player) const;

  bool setPlayerType(PlayerT type, int player);
  /// 0 for an index without data.
  PlayerT getPlayerType(int player) const;

  /// The type record of number `type`; null outside 0 to 8.
  PlayerTypeInfo* getPlayerTypeInfo(int type);
  const PlayerTypeInfo* getPlayerTypeInfo(int type) const;
  /// The type record of the given player's type; null for an index without data.
  PlayerTypeInfo* getPlayerTypeInfoOfPlayer(int player);
  const PlayerTypeInfo* getPlayerTypeInfoOfPlayer(int player) const;
  bool setPlayerTypeInfo(const PlayerTypeInfo& info, int type);

  /// Eight lines in the order of the file's numeric lines: six home x, six home y, six
  /// types, then nine each of attrX, attrY, behindBall, minX and maxX; numbers as
  /// "%3.2f ", types and flags as "%5d ".
  void show(std::ostream& out) const;

  static bool IsPlayer(int player) { return player >= 0 && player < PLAYER_COUNT; }
  static bool IsType(int type) { return type >= 0 && type < TYPE_COUNT; }

 private:
  FormationT formationType{0};  // the reader never sets it and nothing reads it
  Vector2D posHome[PLAYER_COUNT] = {UnknownVector2D, UnknownVector2D, UnknownVector2D,
                                    UnknownVector2D, UnknownVector2D, UnknownVector2D};
  PlayerT playerType[PLAYER_COUNT] = {};
  PlayerTypeInfo playerTypeInfo[TYPE_COUNT];
};
