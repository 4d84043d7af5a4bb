/*
 * Sets off an explosion at the object's position: templates, damage, camera shake, physics push,
 * sounds and a trace record. Explosion is the entry, called directly or through the message of
 * that name. Alone it runs Blast at once, while the master sends ExplosionOp and Explosion_RPC
 * runs Blast on each client that receives it. Damage is applied only where Blast is told to.
 */
#include "game/damage/ExplosionScript.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/ViewIdOf.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieBody.h"

namespace hw {

namespace {
/// The message a camera shake hears: float parameter = trauma.
constexpr const char* kShakeMessage = "AddTrauma";
}  // namespace

DamageHit BlastHit(float amount, Vector3 point, int dealerId, bool isPottedNPC, bool isMyExplode) {
  DamageHit hit;
  hit.amount = amount;
  hit.point = point;
  hit.dealerId = dealerId;
  hit.attacker = isPottedNPC ? AttackerKind::Potted : AttackerKind::Player;
  hit.source = DamageSource::Blast;
  hit.isMineDealer = isMyExplode;
  return hit;
}

void ExplosionScript::Awake() {
  ExplosionOp::Receive<&ExplosionScript::Explosion_RPC>(GetComponent<NetworkView>(), this);
  // The message carries the flag as an int: 1 is true and any other value is false.
  RegisterMessage("Explosion", [this](const MessageArgument& a) { Explosion(a.intParameter == 1); });
}

int ExplosionScript::dealerId() const {
  // Read anew for each hit, because IsMinePottedPlantReward settles idDealer only in its Start.
  return isMinePottedPlantReward ? isMinePottedPlantReward->idDealer : kNoDamageDealer;
}

BlastTargets ExplosionScript::targets() const {
  // Filled by position, so the order must match the fields of BlastTargets; all are bool, and a
  // swap would still compile.
  return {damageForPlants, damageForZombies, damageForPlantsPlayers, damageForZombiesPlayers, damageForProps};
}

void ExplosionScript::Explosion(bool isMyExplode) {
  ExplosionOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { Blast(isMyExplode, true); }, isMyExplode);
}

void ExplosionScript::Explosion_RPC(bool isMyExplode) {
  // Every client shows the blast; the master's copy alone hurts.
  Blast(isMyExplode, RoleOf(world()) != NetRole::Other);
  // What blew up hears it here, on every client at the master's moment.
  gameObject()->SendMessage(kExplodedMessage);
}

void ExplosionScript::Blast(bool isMyExplode, bool applyDamage) {
  const Vector3 centre = transform()->position();
  const Quaternion rotation = transform()->rotation();
  for (const std::string* made : {&soundObject, &explosionEffect}) {
    // An unset name or one without a template is skipped, and the rest of the blast still runs.
    if (!made->empty() && world().HasTemplate(*made)) world().Instantiate(*made, centre, rotation);
  }
  // Must run before the trace record below, which reads the lastHits_ set here.
  DamagePasses(isMyExplode, applyDamage);
  Shake(centre);
  Push(centre);
  PlayRandomClip(audioSource, explosionSounds, world().random());
  if (audioSourceDistant) PlayRandomClip(audioSourceDistant, explosionSoundsDistant, world().random());
  world().Local<MatchTrace>().Record("explosion", {{"kind", "blast"}, {"hits", lastHits_}});
}

void ExplosionScript::DamagePasses(bool isMyExplode, bool applyDamage) {
  const Vector3 centre = transform()->position();
  const auto victims = FindBlastVictims(world(), centre, _explosionRadius, layersForDamage);
  const auto selected = SelectBlastTargets(victims, targets());
  // Counted before the early return, so a client that applies no damage still traces the number of
  // selected victims.
  lastHits_ = static_cast<int>(selected.size());
  if (!applyDamage) return;
  for (const BlastVictim& v : selected) {
    const float amount = BlastFalloff(static_cast<float>(minDamage), static_cast<float>(maxDamage), v.distance, _explosionRadius);
    const Vector3 point = IsHeroVictim(v) ? centre : vector;
    v.receiver->ReceiveDamage(BlastHit(amount, point, dealerId(), isPottedNPC, isMyExplode));
  }
}

void ExplosionScript::Shake(Vector3 centre) {
  for (Collider* c : Physics::OverlapSphere(world(), centre, _explosionRadius, layersForShake)) {
    const float d = Vector3::Distance(centre, c->transform()->position());
    MessageArgument trauma;
    // Trauma grows with distance: d = 2, radius 4 and shakePower 0.6 give 0.3. The radius test
    // prevents a division by zero.
    trauma.floatParameter = _explosionRadius > 0.0f ? d / _explosionRadius * shakePower : 0.0f;
    c->gameObject()->SendMessage(kShakeMessage, trauma);
  }
}

void ExplosionScript::Push(Vector3 centre) {
  for (Collider* c : Physics::OverlapSphere(world(), centre, _explosionRadius, _affectedLayers)) {
    // attachedRigidbody is null for a collider without a body, so fixed scenery is passed over.
    if (Rigidbody* body = c->attachedRigidbody()) body->AddExplosionForce(_explosionForce, centre, _explosionRadius, _upwardModifier);
  }
}

}  // namespace hw
