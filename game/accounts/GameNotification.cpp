/*
 * Turns the text of one configuration value into a list of notices. Each array entry is read field
 * by field into a fresh notice, which joins the list only when the whole entry could be read, so a
 * half-filled one is never kept.
 */
#include "game/accounts/GameNotification.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace hw {

namespace {

using Json = nlohmann::json;

// False means a value of the wrong type. An absent or null key returns true and leaves `into`
// untouched, which is how defaults survive.
bool ReadText(const Json& entry, const char* key, std::string& into) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  into = it->get<std::string>();
  return true;
}

bool ReadNotice(const Json& entry, GameNotification& n) {
  if (!entry.is_object()) return false;
  // ReadText accepts a missing id, so the emptiness test is what refuses it.
  if (!ReadText(entry, "id", n.id) || n.id.empty()) return false;
  if (!ReadText(entry, "type", n.type) || !ReadText(entry, "title", n.title) ||
      !ReadText(entry, "message", n.message) || !ReadText(entry, "link_url", n.link_url))
    return false;
  auto link = entry.find("show_link_button");
  if (link != entry.end() && !link->is_null()) {
    if (!link->is_boolean()) return false;
    n.show_link_button = link->get<bool>();
  }
  return true;
}

}  // namespace

std::vector<GameNotification> ParseGameNotifications(const std::string& value, Log& log) {
  std::vector<GameNotification> notices;
  // The value is parsed on its own, not pasted into an enclosing object's text, so
  // it cannot add keys of its own or break the wrapper.
  const Json items = Json::parse(value, nullptr, false);
  // With exceptions switched off in the parse, malformed text arrives here as a discarded value.
  if (items.is_discarded() || !items.is_array()) {
    log.Warning("Уведомления: game_notifications не JSON-массив, уведомлений нет");
    return notices;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    GameNotification n;
    if (!ReadNotice(items[i], n)) {
      log.Warning("Уведомления: запись №" + std::to_string(i) + " пропущена: " +
                  items[i].dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 200));
      continue;
    }
    notices.push_back(std::move(n));
  }
  return notices;
}

}  // namespace hw
