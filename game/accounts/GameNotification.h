#pragma once
// One in-game notice from the remote configuration key "game_notifications":
// a JSON array of notice objects.
#include <string>
#include <vector>

namespace hw {

class Log;

struct GameNotification {
  std::string id;
  std::string type;  ///< Carried, not used.
  std::string title;
  std::string message;
  bool show_link_button = false;
  std::string link_url;
};

/// The notices of `value` in order. A value that is not a JSON array gives none
/// (warned); an entry that is not an object, has no non-empty text "id", or has a
/// field of the wrong type is skipped (warned) and the rest are kept. Missing
/// fields take their defaults.
std::vector<GameNotification> ParseGameNotifications(const std::string& value, Log& log);

}  // namespace hw
