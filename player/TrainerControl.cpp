/*
 * Writes trainer commands as S-expression text and sends them over the inherited link, which must
 * be connected first.
 */
#include "player/TrainerControl.h"

#include "rcssnet/Addr.h"

#include <sstream>

void TrainerControl::Read() {
  Connect(rcss::net::Addr(port_, "127.0.0.1"));
  // Only an exception leaves this loop.
  for (;;) Receive();
}

void TrainerControl::MoveAgent(const Vector3D& /*position*/) { Send("(agent (unum 1)(team Left)(pos -5 -5 5))"); }

void TrainerControl::KickOff() { Send("(kickOff Left)"); }

// Position (1, 2, 0) with velocity (0, 0, 3) gives "(ball (pos 1 2 0)(vel 0 0 3))".
void TrainerControl::MoveBall(const Vector3D& position, const Vector3D& velocity) {
  std::ostringstream text;
  text << "(ball (pos " << static_cast<double>(position.x) << " " << static_cast<double>(position.y) << " "
       << static_cast<double>(position.z) << ")(vel " << static_cast<double>(velocity.x) << " "
       << static_cast<double>(velocity.y) << " " << static_cast<double>(velocity.z) << "))";
  Send(text.str());
}
