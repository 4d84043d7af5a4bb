/*
 * Files listeners under the kind of pointer event they wait for, and runs the matching ones when
 * such an event reaches the object.
 */
#include "engine/ui/EventTrigger.h"

#include <algorithm>

namespace hw {

int EventTrigger::AddListener(EventTriggerType type, UIEvent<PointerEventData&>::Listener listener) {
  for (auto& e : triggers) {
    if (e.eventID == type) return e.callback.AddListener(std::move(listener));
  }
  triggers.push_back({type, {}});
  return triggers.back().callback.AddListener(std::move(listener));
}

void EventTrigger::RemoveEntries(EventTriggerType type) {
  // Clears every match, since the public list may hold several entries of one kind, while
  // AddListener uses only the first.
  triggers.erase(std::remove_if(triggers.begin(), triggers.end(), [type](const Entry& e) { return e.eventID == type; }),
                 triggers.end());
}

int EventTrigger::EntryCount(EventTriggerType type) const {
  return static_cast<int>(std::count_if(triggers.begin(), triggers.end(), [type](const Entry& e) { return e.eventID == type; }));
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
  // A copy: a listener may rewire the trigger.
  const std::vector<Entry> entries = triggers;
  // Matching entries run in list order.
  for (const auto& entry : entries) {
    if (entry.eventID == type) entry.callback.Invoke(e);
  }
}

}  // namespace hw
