/*
 * Works out whom a blast reaches and how strongly. FindBlastVictims gathers the damage receivers
 * in the sphere, SelectBlastTargets filters and orders them by the switches, and BlastFalloff
 * turns a distance into a value. Nothing here applies damage; that is left to the caller.
 */
#include "game/damage/BlastRules.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace hw {

namespace {
constexpr const char* kPlantHeroTag = "Player";
constexpr const char* kZombieHeroTag = "PlayerZombie";

bool KindIs(const BlastVictim& v, const char* kind) { return std::strcmp(v.receiver->DamageKind(), kind) == 0; }
}  // namespace

float BlastFalloff(float minValue, float maxValue, float distance, float radius) {
  // From 20 to 100 over radius 5, distance 2.5 gives t = 0.5 and so 60. The clamp matters because
  // distances run to a collider's position, which can lie outside a sphere that its shape touches.
  // A radius of 0 or less gives maxValue.
  const float t = radius > 0.0f ? Mathf::Clamp01(distance / radius) : 1.0f;
  return minValue + (maxValue - minValue) * t;
}

std::vector<BlastVictim> FindBlastVictims(World& world, Vector3 centre, float radius, unsigned layers) {
  std::vector<BlastVictim> victims;
  for (Collider* c : Physics::OverlapSphere(world, centre, radius, layers)) {
    DamageReceiver* r = AreaDamageReceiverOf(c->gameObject());
    if (!r) continue;
    const float d = Vector3::Distance(centre, c->transform()->position());
    auto known = std::find_if(victims.begin(), victims.end(), [r](const BlastVictim& v) { return v.receiver == r; });
    if (known != victims.end()) {
      known->distance = std::min(known->distance, d);
      continue;
    }
    // The receiver may sit on another object than the collider, and the hero tags are later
    // compared on this object. The collider's object serves when the receiver is not a Component.
    auto* owner = dynamic_cast<Component*>(r);
    victims.push_back({r, owner ? owner->gameObject() : c->gameObject(), d});
  }
  return victims;
}

bool IsHeroVictim(const BlastVictim& v) { return KindIs(v, "hero"); }

std::vector<BlastVictim> SelectBlastTargets(const std::vector<BlastVictim>& victims, const BlastTargets& t) {
  std::vector<BlastVictim> out;
  for (const BlastVictim& v : victims) {
    if (!IsHeroVictim(v)) continue;
    const bool zombieHero = v.object->CompareTag(kZombieHeroTag);
    const bool plantHero = v.object->CompareTag(kPlantHeroTag);
    // One combined test, so a hero goes in at most once; a hero with neither tag is left out.
    if ((zombieHero && t.damageForPlantsPlayers) || (plantHero && t.damageForZombiesPlayers)) out.push_back(v);
  }
  const std::pair<bool, const char*> passes[] = {
      {t.damageForPlants, "plant"}, {t.damageForZombies, "zombie"}, {t.damageForProps, "prop"}};
  for (const auto& [on, kind] : passes) {
    if (!on) continue;
    for (const BlastVictim& v : victims) {
      if (KindIs(v, kind)) out.push_back(v);
    }
  }
  return out;
}

}  // namespace hw
