#include "game/zombies/effects/FlagZombieBuff.h"

#include <algorithm>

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
  std::vector<SpeedBuffEffect*> inRange;
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), auraRadius, zombieLayer)) {
    auto* buff = c->gameObject()->GetComponentInParent<SpeedBuffEffect>();
    if (!buff || buff->gameObject() == gameObject()) continue;
    if (std::find(inRange.begin(), inRange.end(), buff) != inRange.end()) continue;
    inRange.push_back(buff);
    const bool known = std::any_of(affectedZombies.begin(), affectedZombies.end(),
                                   [buff](const Ref<SpeedBuffEffect>& a) { return a.get() == buff; });
    if (known) continue;
    buff->isHaveBuff = true;
    buff->currentSpeedFlagBuffPercent = speedMultiplier;
    buff->Recalculate();
    affectedZombies.push_back(buff);
    world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(buff->gameObject())}, {"effect", "flag"}, {"value", speedMultiplier}});
  }
  std::vector<Ref<SpeedBuffEffect>> kept;
  for (const Ref<SpeedBuffEffect>& a : affectedZombies) {
    if (!a) continue;
    if (std::find(inRange.begin(), inRange.end(), a.get()) != inRange.end()) {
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
