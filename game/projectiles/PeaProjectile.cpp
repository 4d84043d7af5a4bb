/*
 * Carries a shot from launch to its single impact. Start notes where the flight began and sets the
 * timed removal, FixedUpdate keeps the body pointing along its velocity, and OnCollisionEnter does
 * the rest in one pass: damage from distance and speed, mark, direct hit by tag, effects and
 * sound, optional blast, removal. Direct, blast and particle damage all go through HitOf to a
 * DamageReceiver, and SpeaksForHits decides whether this copy may ask for it. Particle weapons
 * enter through OnParticleCollision instead, which neither uses hasHit nor removes the object.
 */
#include "game/projectiles/PeaProjectile.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/trace/MatchTrace.h"

namespace hw {

namespace {

const std::string kArmourTag = "Armour";
const std::string kPropTag = "ObjectForDamage";
const std::string kHeroTag = "Player";
const std::string kPlantTag = "Plant";
const std::string kZombieTag = "Zombie";
const std::string kZombieHeroTag = "PlayerZombie";

// Squared speed, so facing stops being updated at about 0.001 units a second, where the velocity
// no longer gives a usable direction.
constexpr float kMinFacingSpeedSqr = 1e-6f;
/// Share of the frost a zombie caught in the blast takes, against a direct hit.
constexpr float kAreaFrostShare = 0.5f;

Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color32(r, g, b, 255).ToColor(); }

/// The first component of kind T (or implementing T) on `g` or a parent.
template <class T>
T* FindUp(GameObject& g) {
  return g.GetComponentInParent<T>();
}

/// Who a shot may hit, by the struck object's tag: shields and props take
/// every shot, heroes and plants only the zombie side's, zombies and zombie
/// heroes only the plant side's.
bool ShotMayHit(const std::string& tag, bool isZombieBullet) {
  if (tag == kArmourTag || tag == kPropTag) return true;
  if (tag == kHeroTag || tag == kPlantTag) return isZombieBullet;
  if (tag == kZombieTag || tag == kZombieHeroTag) return !isZombieBullet;
  return false;
}

/// A particle weapon's touch reaches shields, props and (from the plant side) zombies.
bool ParticleMayHit(const std::string& tag, bool isZombieBullet) {
  if (tag == kArmourTag || tag == kPropTag) return true;
  return tag == kZombieTag && !isZombieBullet;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void PeaProjectile::SetParameters(float minDmg, float maxDmg, float maxDist, float speed, float life,
                                  bool isPlayerBullet) {
  minDamage = minDmg;
  maxDamage = maxDmg;
  maxEffectiveDistance = maxDist;
  initialSpeed = speed;
  // A life of 0.4 becomes 5, while exactly 1 is kept.
  lifetime = life < kShortLifetime ? kDefaultLifetime : life;
  isPlayablePlant = isPlayerBullet;
}

void PeaProjectile::Start() {
  body_ = GetComponent<Rigidbody>();
  spawnPosition = transform()->position();
  // The lifetime is checked again because the field is public and starts at 0, so a shot launched
  // without SetParameters still lasts 5 seconds. A fume carrier gets no timer.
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
  // Distance weighs 60 percent and speed 40. With damage 10 to 30, a reference distance of 50 and
  // a reference speed of 40, a hit at distance 10 and speed 20 gives r = 0.8, s = 0.5, a share of
  // 0.68 and so 23.6 damage.
  return minDamage + (maxDamage - minDamage) * Mathf::Clamp01(0.6f * r + 0.4f * s);
}

bool PeaProjectile::SpeaksForHits() const {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone) return true;
  return isPlayablePlant ? isMine : role == NetRole::Master;
}

// Chill is tested before ember, so a shot with both flags shows the chill colours;
// DamageOutlineColor keeps the same order so the pair matches.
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
  // Set before anything else, so further collisions reported before the object is gone deal no
  // second hit.
  hasHit = true;
  isArmour = false;
  GameObject* struck = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!struck) return Remove();
  const float distance = Vector3::Distance(spawnPosition, transform()->position());
  // The speed is the relative one, so a target moving towards the shot raises the bonus, up to the
  // clamp in DamageAt.
  const float amount = DamageAt(distance, collision.relativeVelocity.magnitude());
  const Vector3 contact = collision.contacts.empty() ? transform()->position() : collision.contacts.front().point;
  PlaceDecal(collision, *struck);
  const DamageReceiver* struckDirectly = DispatchByTag(*struck, amount, contact);
  PlayImpact();
  // The direct receiver is handed on so that the blast does not hurt it a second time.
  if (isSphereDamage) AreaDamage(struckDirectly);
  Remove();
}

// attackerState() yields 0 for a hero's shot and 1 for a potted plant's, so the numbering of
// AttackerKind has to stay in step with it.
DamageHit PeaProjectile::HitOf(float amount, Vector3 point, DamageSource source) const {
  return {.amount = amount,
          .point = point,
          .dealerId = damageDealerID,
          .attacker = static_cast<AttackerKind>(attackerState()),
          .source = source,
          .isMineDealer = isMine,
          .textColor = DamageTextColor(),
          .outlineColor = DamageOutlineColor()};
}

DamageReceiver* PeaProjectile::DispatchByTag(GameObject& struck, float amount, Vector3 contact) {
  if (!ShotMayHit(struck.tag(), isZombieBullet)) return nullptr;
  DamageReceiver* target = DamageReceiverOf(&struck);
  if (!target) return nullptr;
  // Every client breaks its own copy of a shield, so every copy of the shot strikes it.
  isArmour = target->TakesEveryCopysHit();
  const bool speaks = SpeaksForHits();
  // A silent copy goes on only for receivers that take every copy's hit; otherwise it returns the
  // target without touching it.
  if (!speaks && !target->TakesEveryCopysHit()) return target;
  target->ReceiveDamage(HitOf(amount, contact, DamageSource::Shot));
  // Only the plain zombie tag gets status effects here; zombie heroes take the damage alone.
  if (struck.tag() == kZombieTag) ApplyZombieEffects(struck);
  // Just the speaking copy records, so a shield struck on every client still gives one trace event
  // for the shot.
  if (speaks) RecordHit(target->DamageKind(), amount);
  return target;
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

void PeaProjectile::AreaDamage(const DamageReceiver* struckDirectly) {
  if (!SpeaksForHits()) return;
  const Vector3 centre = transform()->position();
  std::vector<const DamageReceiver*> done;
  if (struckDirectly) done.push_back(struckDirectly);
  Random& random = world().random();
  for (Collider* c : Physics::OverlapSphere(world(), centre, sphereRadius, zombieLayer)) {
    GameObject& g = *c->gameObject();
    DamageReceiver* target = AreaDamageReceiverOf(&g);
    // Each receiver once, however many of its colliders are in range.
    if (!target || std::find(done.begin(), done.end(), target) != done.end()) continue;
    done.push_back(target);
    // Rolled once for each receiver and not reduced by its distance from the centre.
    const float amount = random.Range(minSphereDamage, maxSphereDamage);
    LogAreaHit(*target, g, amount);
    target->ReceiveDamage(HitOf(amount, centre, DamageSource::Blast));
    if (isChillshot) {
      if (auto* frost = FindUp<FrostEffectEntry>(g)) frost->TakeFrozenBuff(snowPercentPerDamage * kAreaFrostShare);
    }
    RecordHit(target->DamageKind(), amount);
  }
}

void PeaProjectile::LogAreaHit(const DamageReceiver& target, const GameObject& struck, float amount) {
  const std::string kind = target.DamageKind();
  if (kind == "zombie") {
    // The struck collider may sit on a child, so the name is taken from the object that holds the
    // receiver when the receiver is a component.
    const auto* health = dynamic_cast<const Component*>(&target);
    const std::string& name = health ? health->gameObject()->name() : struck.name();
    log().Info("Applying sphere damage to ZOMBIE " + name + ": " + std::to_string(amount));
  } else if (kind == "prop") {
    log().Info("Applying sphere damage to OBJECT " + struck.name() + ": " + std::to_string(amount));
  }
}

void PeaProjectile::PlaceDecal(const Collision& collision, GameObject& struck) {
  if (decal.empty() || collision.contacts.empty() || !world().HasTemplate(decal)) return;
  if ((decalSurfaces & Layers::Mask(struck.layer())) == 0) return;
  const ContactPoint& first = collision.contacts.front();
  // Lifted along the normal so the mark does not lie in the surface and flicker with it, and
  // turned to face into the surface.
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
    // Detached before the projectile is destroyed, or the trail would go with it at once.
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
  // There is no hasHit test here: each touch that may hit deals the fixed damage field, with no
  // falloff for distance or speed.
  DamageReceiver* target = ParticleMayHit(other->tag(), isZombieBullet) && SpeaksForHits() ? DamageReceiverOf(other) : nullptr;
  if (target) {
    isArmour = target->TakesEveryCopysHit();
    // A particle has no contact point; the struck object's own position stands in.
    DamageHit hit = HitOf(damage, other->transform()->position(), DamageSource::Particle);
    hit.textColor = hit.outlineColor = Color::white();
    target->ReceiveDamage(hit);
  }
  log().Info("Физическое попадание в объект: " + other->name());
}

}  // namespace hw
