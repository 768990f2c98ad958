#pragma once

#include "runtime/geometry/VectorTypes.h"
#include "runtime/link/ConnectionManager.h"

#include <cstdint>

/// A second framed link, for the simulation server's trainer-command port: through it a
/// training program places the robot and the ball and starts the game. Every player
/// owns one; construction does not connect, and nothing in the programs connects it.
///
/// No lock of its own: one thread at a time may use it. Socket errors (a refused
/// connect, a broken stream) reach the caller; the link never retries.
class TrainerControl : public ConnectionManager {
 public:
  static constexpr std::uint16_t TRAINER_PORT = 3200;

  /// `port` is the trainer port on 127.0.0.1; only tests give another one.
  explicit TrainerControl(std::uint16_t port = TRAINER_PORT) : port_(port) {}

  /// Connects to 127.0.0.1 and discards every message that arrives, for ever; returns
  /// only by the error that ends the stream.
  void Read();
  /// Places player 1 of the left team at (-5, -5, 5); the argument is not used.
  void MoveAgent(const Vector3D& position);
  void KickOff();
  /// Places the ball at `position` (metres) with `velocity` (metres per second).
  void MoveBall(const Vector3D& position, const Vector3D& velocity);

 private:
  std::uint16_t port_;
};
