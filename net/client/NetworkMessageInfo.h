#pragma once
// Who sent a remote call or a stream update, and when by the relay's clock.

namespace hw {

class Player;
class NetworkView;

struct NetworkMessageInfo {
  Player* Sender = nullptr;     ///< Null for calls that the room itself replays with no sender left.
  NetworkView* view = nullptr;
  double SentServerTime = 0.0;  ///< Seconds on the relay's clock when the message was sent.
};

}  // namespace hw
