#include "game/projectiles/PeaProjectile.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {

namespace {

const std::string kArmourTag = "Armour";
const std::string kPropTag = "ObjectForDamage";
const std::string kHeroTag = "Player";
const std::string kPlantTag = "Plant";
const std::string kZombieTag = "Zombie";
const std::string kZombieHeroTag = "PlayerZombie";

constexpr float kMinFacingSpeedSqr = 1e-6f;
/// Share of the frost a zombie caught in the blast takes, against a direct hit.
constexpr float kAreaFrostShare = 0.5f;

Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color32(r, g, b, 255).ToColor(); }

/// The first component of kind T (or implementing T) on `g` or a parent.
template <class T>
T* FindUp(GameObject& g) {
  return g.GetComponentInParent<T>();
}

}  // namespace

// ---------------------------------------------------------------- set-up

void PeaProjectile::SetParameters(float minDmg, float maxDmg, float maxDist, float speed, float life,
                                  bool isPlayerBullet) {
  minDamage = minDmg;
  maxDamage = maxDmg;
  maxEffectiveDistance = maxDist;
  initialSpeed = speed;
  lifetime = life < kShortLifetime ? kDefaultLifetime : life;
  isPlayablePlant = isPlayerBullet;
}

void PeaProjectile::Start() {
  body_ = GetComponent<Rigidbody>();
  spawnPosition = transform()->position();
  if (!isFumeDamage) world().Destroy(gameObject(), lifetime < kShortLifetime ? kDefaultLifetime : lifetime);
}

void PeaProjectile::FixedUpdate() {
  if (isFumeDamage || hasHit || !body_) return;
  const Vector3 v = body_->velocity();
  if (v.sqrMagnitude() > kMinFacingSpeedSqr) transform()->SetRotation(Quaternion::LookRotation(v));
}

// ---------------------------------------------------------------- rules

float PeaProjectile::DamageAt(float distance, float speed) const {
  // A reference of zero or less earns no bonus instead of dividing by it.
  const float r = maxEffectiveDistance > 0.0f ? Mathf::Clamp01(1.0f - distance / maxEffectiveDistance) : 0.0f;
  const float s = initialSpeed > 0.0f ? Mathf::Clamp01(speed / initialSpeed) : 0.0f;
  return minDamage + (maxDamage - minDamage) * Mathf::Clamp01(0.6f * r + 0.4f * s);
}

bool PeaProjectile::SpeaksForHits() const {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone) return true;
  return isPlayablePlant ? isMine : role == NetRole::Master;
}

Color PeaProjectile::DamageTextColor() const {
  if (isChillshot) return Rgb(26, 159, 241);
  if (isEmbershot) return Rgb(241, 43, 26);
  return Rgb(241, 26, 51);
}

Color PeaProjectile::DamageOutlineColor() const {
  if (isChillshot) return Rgb(0, 4, 10);
  if (isEmbershot) return Rgb(10, 2, 0);
  return Rgb(12, 0, 0);
}

// ---------------------------------------------------------------- impact

void PeaProjectile::OnCollisionEnter(const Collision& collision) {
  if (hasHit) return;
  hasHit = true;
  isArmour = false;
  GameObject* struck = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!struck) return Remove();
  const float distance = Vector3::Distance(spawnPosition, transform()->position());
  const float amount = DamageAt(distance, collision.relativeVelocity.magnitude());
  const Vector3 contact = collision.contacts.empty() ? transform()->position() : collision.contacts.front().point;
  PlaceDecal(collision, *struck);
  const ZombieHealth* struckZombie = DispatchByTag(*struck, amount, contact);
  PlayImpact();
  if (isSphereDamage) AreaDamage(struckZombie);
  Remove();
}

ZombieHealth* PeaProjectile::DispatchByTag(GameObject& struck, float amount, Vector3 contact) {
  const std::string& tag = struck.tag();
  if (tag == kArmourTag) HitShield(struck, amount);
  else if (tag == kPropTag) HitProp(struck, amount);
  else if (tag == kHeroTag && isZombieBullet) HitHero(struck, amount);
  else if (tag == kPlantTag && isZombieBullet) HitPlant(struck, amount);
  else if (tag == kZombieTag && !isZombieBullet && !isArmour) return HitZombie(struck, amount, contact);
  else if (tag == kZombieHeroTag && !isZombieBullet) HitHero(struck, amount);
  return nullptr;
}

void PeaProjectile::HitShield(GameObject& struck, float amount) {
  isArmour = true;
  // Every client breaks its own copy of a shield, so every copy of the shot strikes it.
  if (auto* shield = struck.GetComponent<ScreenDoorScript>()) shield->TakeDamage(amount);
  if (SpeaksForHits()) RecordHit("armour", amount);
}

void PeaProjectile::HitProp(GameObject& struck, float amount) {
  if (!SpeaksForHits()) return;
  auto* prop = FindUp<PropDamageEntry>(struck);
  if (!prop) return;
  prop->TakeDamage(amount);
  RecordHit("prop", amount);
}

void PeaProjectile::HitPlant(GameObject& struck, float amount) {
  if (!SpeaksForHits()) return;
  auto* plant = FindUp<PlantDamageEntry>(struck);
  if (!plant) return;
  plant->TakeDamage(amount, damageDealerID, isMine);
  plant->SetColorTextDamage(DamageTextColor(), DamageOutlineColor(), amount);
  RecordHit("plant", amount);
}

void PeaProjectile::HitHero(GameObject& struck, float amount) {
  if (!SpeaksForHits()) return;
  auto* hero = FindUp<PlayerHealth>(struck);
  if (!hero) return;
  // The attacker's kind goes first, so a lethal hit is rewarded by who dealt it.
  hero->SetState(static_cast<PlayerHealth::State>(attackerState()));
  hero->TakeDamage(amount, damageDealerID);
  hero->SetColorTextDamage(DamageTextColor(), DamageOutlineColor(), amount);
  RecordHit("hero", amount);
}

ZombieHealth* PeaProjectile::HitZombie(GameObject& struck, float amount, Vector3 contact) {
  auto* zombie = FindUp<ZombieHealth>(struck);
  if (!zombie || !SpeaksForHits()) return zombie;
  zombie->SetState(static_cast<ZombieHealth::State>(attackerState()));
  // Two requests per hit: the weapons' damage values are tuned to it.
  zombie->TakeDamage(amount, contact, damageDealerID);
  zombie->TakeDamage(amount, contact, damageDealerID);
  zombie->SetColorTextDamage(DamageTextColor(), DamageOutlineColor(), amount);
  ApplyZombieEffects(struck);
  RecordHit("zombie", amount);
  return zombie;
}

void PeaProjectile::ApplyZombieEffects(GameObject& struck) {
  if (isEmbershot) {
    if (auto* fire = FindUp<FireEffectEntry>(struck)) fire->TakeFire(embershotFireTime);
  }
  if (isChillshot) {
    if (auto* frost = FindUp<FrostEffectEntry>(struck)) frost->TakeFrozenBuff(snowPercentPerDamage);
  }
  if (isGoop) {
    if (auto* goop = FindUp<GoopEffectEntry>(struck)) goop->ApplyGoopEffect(damageDealerID);
  }
}

void PeaProjectile::AreaDamage(const ZombieHealth* struckDirectly) {
  if (!SpeaksForHits()) return;
  const Vector3 centre = transform()->position();
  std::vector<const void*> done;
  if (struckDirectly) done.push_back(struckDirectly);
  auto firstTime = [&done](const void* target) {
    if (std::find(done.begin(), done.end(), target) != done.end()) return false;
    done.push_back(target);
    return true;
  };
  Random& random = world().random();
  for (Collider* c : Physics::OverlapSphere(world(), centre, sphereRadius, zombieLayer)) {
    GameObject& g = *c->gameObject();
    if (auto* zombie = FindUp<ZombieHealth>(g)) {
      if (!firstTime(zombie)) continue;
      const float amount = random.Range(minSphereDamage, maxSphereDamage);
      log().Info("Applying sphere damage to ZOMBIE " + zombie->gameObject()->name() + ": " + std::to_string(amount));
      zombie->SetState(static_cast<ZombieHealth::State>(attackerState()));
      zombie->TakeDamage(amount, centre, damageDealerID);
      if (isChillshot) {
        if (auto* frost = FindUp<FrostEffectEntry>(g)) frost->TakeFrozenBuff(snowPercentPerDamage * kAreaFrostShare);
      }
      zombie->SetColorTextDamage(DamageTextColor(), DamageOutlineColor(), amount);
      RecordHit("zombie", amount);
    } else if (auto* prop = FindUp<PropDamageEntry>(g)) {
      if (!firstTime(prop)) continue;
      const float amount = random.Range(minSphereDamage, maxSphereDamage);
      log().Info("Applying sphere damage to OBJECT " + g.name() + ": " + std::to_string(amount));
      prop->TakeDamage(amount);
      RecordHit("prop", amount);
    } else if (auto* hero = FindUp<PlayerHealth>(g)) {
      if (!firstTime(hero)) continue;
      const float amount = random.Range(minSphereDamage, maxSphereDamage);
      hero->SetState(static_cast<PlayerHealth::State>(attackerState()));
      hero->TakeDamage(amount, damageDealerID);
      hero->SetColorTextDamage(DamageTextColor(), DamageOutlineColor(), amount);
      RecordHit("hero", amount);
    }
  }
}

void PeaProjectile::PlaceDecal(const Collision& collision, GameObject& struck) {
  if (decal.empty() || collision.contacts.empty() || !world().HasTemplate(decal)) return;
  if ((decalSurfaces & Layers::Mask(struck.layer())) == 0) return;
  const ContactPoint& first = collision.contacts.front();
  GameObject* mark = world().Instantiate(decal, first.point + first.normal * decalOffset,
                                         Quaternion::LookRotation(first.normal * -1.0f));
  if (mark) mark->transform()->SetParent(struck.transform(), true);
}

void PeaProjectile::PlayImpact() {
  const Vector3 at = transform()->position();
  for (const std::string* effect : {&hitEffect, &dopEffect}) {
    if (!effect->empty() && world().HasTemplate(*effect)) world().Instantiate(*effect, at, Quaternion::identity());
  }
  if (impactSound) AudioSource::PlayClipAtPoint(world(), impactSound, at);
}

void PeaProjectile::Remove() {
  if (isHaveTrailParent) {
    if (trail) trail->SetParent(nullptr, true);
    if (trailObj) world().Destroy(trailObj.get(), kTrailLinger);
  }
  world().Destroy(gameObject());
}

void PeaProjectile::RecordHit(const char* kind, float amount) {
  world().Local<MatchTrace>().Record("hit", {{"kind", kind}, {"damage", amount}});
}

// ---------------------------------------------------------------- particle weapons

void PeaProjectile::OnParticleCollision(GameObject* other) {
  if (!other) return;
  isArmour = false;
  const std::string& tag = other->tag();
  if (tag == kArmourTag && SpeaksForHits()) {
    isArmour = true;
    if (auto* shield = other->GetComponent<ScreenDoorScript>()) shield->TakeDamage(damage);
  }
  if (tag == kPropTag && SpeaksForHits()) {
    if (auto* prop = FindUp<PropDamageEntry>(*other)) prop->TakeDamage(damage);
  }
  if (!isZombieBullet && tag == kZombieTag && !isArmour && SpeaksForHits()) {
    if (auto* zombie = FindUp<ZombieHealth>(*other)) {
      zombie->SetState(static_cast<ZombieHealth::State>(attackerState()));
      // A particle has no contact point; the struck object's own position stands in.
      zombie->TakeDamage(damage, other->transform()->position(), damageDealerID);
      zombie->SetColorTextDamage(Color::white(), Color::white(), damage);
    }
  }
  log().Info("Физическое попадание в объект: " + other->name());
}

}  // namespace hw
