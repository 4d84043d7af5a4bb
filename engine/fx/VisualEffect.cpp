/*
 * Records named events and typed properties without simulating an effect. Play, Stop and enabling
 * all go through SendEvent, which switches the playing flag, counts the event and logs it.
 */
#include "engine/fx/VisualEffect.h"

#include "engine/core/World.h"

namespace hw {

namespace {
template <class M, class V>
V Lookup(const M& map, const std::string& name, V fallback) {
  // Uses find because operator[] would insert the missing name, and the map is const.
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

void VisualEffect::OnEnable() {
  if (!initialEventName.empty()) SendEvent(initialEventName);
}

void VisualEffect::SendEvent(const std::string& eventName) {
  if (eventName == "OnPlay") playing_ = true;
  else if (eventName == "OnStop") playing_ = false;
  ++sentCount_;
  VisualEffectEventRecord r;
  r.name = eventName;
  // Without a world the record keeps frame 0 and time 0.
  if (world_) {
    r.frame = world_->time().frameCount;
    r.time = world_->time().time;
  }
  events_.push_back(std::move(r));
  if (static_cast<int>(events_.size()) > kEventLogLimit) events_.pop_front();
}

int VisualEffect::CountSent(const std::string& eventName) const {
  int n = 0;
  for (const auto& e : events_) n += e.name == eventName;
  return n;
}

// The result refers to the logged record's own string, so it is valid only until that record drops
// out of the log.
const std::string& VisualEffect::lastEvent() const {
  static const std::string kNone;
  return events_.empty() ? kNone : events_.back().name;
}

float VisualEffect::GetFloat(const std::string& name) const { return Lookup(floats_, name, 0.0f); }
int VisualEffect::GetInt(const std::string& name) const { return Lookup(ints_, name, 0); }
bool VisualEffect::GetBool(const std::string& name) const { return Lookup(bools_, name, false); }
Vector3 VisualEffect::GetVector3(const std::string& name) const { return Lookup(vectors_, name, Vector3{}); }

}  // namespace hw
