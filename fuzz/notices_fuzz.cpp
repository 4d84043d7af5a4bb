// libFuzzer target for the remote notices ("game_notifications"): any text
// gives a list of notices, each with a non-empty id, and never throws.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/accounts/GameNotification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hw::Log log;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const hw::GameNotification& n : hw::ParseGameNotifications(text, log)) {
    if (n.id.empty()) std::abort();
  }
  return 0;
}
