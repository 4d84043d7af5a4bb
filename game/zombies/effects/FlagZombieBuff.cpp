/*
 * Keeps the list of zombies hurried by one bearer in step with a sphere around it. CheckAura
 * appends newcomers with the bearer's factor, then gives factor 1 to those no longer found and
 * drops them. ReleaseAll undoes whatever the list still holds, so a zombie must stay on it for as
 * long as it is hurried.
 */
#include "game/zombies/effects/FlagZombieBuff.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/ViewIdOf.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/effects/SpeedBuffEffect.h"

namespace hw {

void FlagZombieBuff::OnEnable() {
  // An interval of zero or less falls back to half a second.
  check_ = InvokeRepeating([this] { CheckAura(); }, kFirstCheckDelay, checkInterval > 0.0f ? checkInterval : 0.5f);
}

void FlagZombieBuff::OnDisable() {
  StopCoroutine(check_);
  ReleaseAll();
}

// After OnDisable the list is already empty and this second release does nothing.
void FlagZombieBuff::OnDestroy() { ReleaseAll(); }

void FlagZombieBuff::CheckAura() {
  // In a horde the sphere holds hundreds of zombies: whether one is in range or affected already is
  // asked of sorted copies rather than by searching the lists once per zombie.
  std::vector<SpeedBuffEffect*> found;  // In the sphere's order, repeats and all.
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), auraRadius, zombieLayer)) {
    auto* buff = c->gameObject()->GetComponentInParent<SpeedBuffEffect>();
    if (buff && buff->gameObject() != gameObject()) found.push_back(buff);
  }
  std::vector<const SpeedBuffEffect*> inRange(found.begin(), found.end());
  std::sort(inRange.begin(), inRange.end());
  std::vector<const SpeedBuffEffect*> known;
  known.reserve(affectedZombies.size());
  for (const Ref<SpeedBuffEffect>& a : affectedZombies) {
    if (a) known.push_back(a.get());
  }
  std::sort(known.begin(), known.end());
  const auto contains = [](const std::vector<const SpeedBuffEffect*>& sorted, const SpeedBuffEffect* b) {
    return std::binary_search(sorted.begin(), sorted.end(), b);
  };
  std::vector<const SpeedBuffEffect*> entered;  // Few a look: a list is quicker than anything sorted.
  for (SpeedBuffEffect* buff : found) {
    // A zombie with several colliders is found once for each. The sorted copy does not learn of
    // newcomers, so without the second test such a zombie would be appended twice.
    if (contains(known, buff) || std::find(entered.begin(), entered.end(), buff) != entered.end()) continue;
    entered.push_back(buff);
    buff->isHaveBuff = true;
    buff->currentSpeedFlagBuffPercent = speedMultiplier;
    buff->Recalculate();
    affectedZombies.push_back(buff);
    world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(buff->gameObject())}, {"effect", "flag"}, {"value", speedMultiplier}});
  }
  // With A and B on the list and B and C in the sphere, C has been appended above, A is released
  // here, and B and C are kept.
  std::vector<Ref<SpeedBuffEffect>> kept;
  for (const Ref<SpeedBuffEffect>& a : affectedZombies) {
    if (!a) continue;
    if (contains(inRange, a.get())) {
      kept.push_back(a);
      continue;
    }
    // Stored before the call, because ExitFlagRadius pushes this value on to the zombie.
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
