#pragma once
// A bot match over a real relay (`hedgewatch sim --relay HOST:PORT`): every
// client connects over UDP and finds its room by matchmaking, keeps the run's
// connection watchdog with its recovery window (whose retry a bot presses as a
// player would, a moment after it shows), and the frames are paced to real
// time, since the other players of the room are other processes.
#include <string>

#include "net/protocol/Result.h"

namespace hw {

struct BotMatchSettings;

struct RelayBotOptions {
  std::string address;   ///< "HOST:PORT" of a running hedgewatch-relay.
  std::string userIdPrefix = "bot";
  double speed = 1.0;    ///< Game time over real time. [Limit: > 0]
  float retryAfterSeconds = 1.0f;  ///< How long a bot looks at the recovery window before it retries.
};

/// Sets `settings` up to play over the relay at `options.address`; an error for a bad address.
net::Status UseRelayForBots(BotMatchSettings& settings, const RelayBotOptions& options);

}  // namespace hw
