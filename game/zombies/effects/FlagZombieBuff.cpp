#include "game/zombies/effects/FlagZombieBuff.h"

#include <unordered_set>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/ViewIdOf.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/effects/SpeedBuffEffect.h"

namespace hw {

void FlagZombieBuff::OnEnable() {
  check_ = InvokeRepeating([this] { CheckAura(); }, kFirstCheckDelay, checkInterval > 0.0f ? checkInterval : 0.5f);
}

void FlagZombieBuff::OnDisable() {
  StopCoroutine(check_);
  ReleaseAll();
}

void FlagZombieBuff::OnDestroy() { ReleaseAll(); }

void FlagZombieBuff::CheckAura() {
  // Sets for the lookups: in a horde the sphere holds hundreds of zombies, and searching the lists
  // for each of them cost more than the rest of the look around.
  std::unordered_set<const SpeedBuffEffect*> inRange;
  std::unordered_set<const SpeedBuffEffect*> known;
  known.reserve(affectedZombies.size());
  for (const Ref<SpeedBuffEffect>& a : affectedZombies) {
    if (a) known.insert(a.get());
  }
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), auraRadius, zombieLayer)) {
    auto* buff = c->gameObject()->GetComponentInParent<SpeedBuffEffect>();
    if (!buff || buff->gameObject() == gameObject()) continue;
    if (!inRange.insert(buff).second || known.contains(buff)) continue;
    buff->isHaveBuff = true;
    buff->currentSpeedFlagBuffPercent = speedMultiplier;
    buff->Recalculate();
    affectedZombies.push_back(buff);
    world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(buff->gameObject())}, {"effect", "flag"}, {"value", speedMultiplier}});
  }
  std::vector<Ref<SpeedBuffEffect>> kept;
  for (const Ref<SpeedBuffEffect>& a : affectedZombies) {
    if (!a) continue;
    if (inRange.contains(a.get())) {
      kept.push_back(a);
      continue;
    }
    a->currentSpeedFlagBuffPercent = 1.0f;
    a->ExitFlagRadius(this);
    world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(a->gameObject())}, {"effect", "flag"}, {"value", 1.0f}});
  }
  affectedZombies = std::move(kept);
}

void FlagZombieBuff::ReleaseAll() {
  for (const Ref<SpeedBuffEffect>& a : affectedZombies) {
    if (!a) continue;
    a->currentSpeedFlagBuffPercent = 1.0f;
    a->ExitFlagRadius(this);
  }
  affectedZombies.clear();
}

}  // namespace hw
