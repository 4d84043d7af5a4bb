/*
 * Runs a damage cloud from its start to its removal. Awake prepares a trigger sphere, Start lists
 * the targets already inside, and the trigger callbacks update that list afterwards. Update counts
 * down the lifetime and the damage interval, calling DamageTargets when a round is due and
 * Deactivate at the end. Clearing _isActive stops Update and new entries, so nothing is hurt while
 * the cloud fades.
 */
#include "game/plants/SmokeDamage.h"

#include <algorithm>
#include <cstring>

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "game/common/DamageReceiver.h"
#include "game/common/NetRole.h"

namespace hw {

namespace {
constexpr float kFadeWithoutParticles = 1.0f;

bool KindIs(const DamageReceiver* r, const char* kind) { return r && std::strcmp(r->DamageKind(), kind) == 0; }
}  // namespace

void SmokeDamage::Awake() {
  volume_ = GetComponent<SphereCollider>();
  if (!volume_) volume_ = gameObject()->AddComponent<SphereCollider>();
  volume_->isTrigger = true;
  volume_->radius = _radius;
}

void SmokeDamage::Start() {
  _isActive = true;
  _timer = _duration;
  // The first round comes one full interval after the start, not at once.
  _damageTimer = _damageInterval;
  if (_smokeVisual) _smokeVisual->SetActive(true);
  if (_smokeParticles) _smokeParticles->Play();
  // The first listing adds one entry per collider, as the cloud finds them.
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), _radius)) {
    if (IsValidTarget(*c->gameObject())) _targetsInSmoke.push_back(c->gameObject()->transform());
  }
}

bool SmokeDamage::IsValidTarget(const GameObject& g) const {
  // One receiver of an enabled kind is enough, whatever other receivers the object carries.
  for (DamageReceiver* r : g.GetComponents<DamageReceiver>()) {
    if ((_damageZombies && KindIs(r, "zombie")) || (_damagePlants && KindIs(r, "plant")) || (_damagePlayer && KindIs(r, "hero"))) return true;
  }
  return false;
}

void SmokeDamage::OnTriggerEnter(Collider* other) {
  if (!_isActive || !other || !IsValidTarget(*other->gameObject())) return;
  Transform* t = other->gameObject()->transform();
  if (std::none_of(_targetsInSmoke.begin(), _targetsInSmoke.end(), [t](const Ref<Transform>& e) { return e.get() == t; })) {
    _targetsInSmoke.push_back(t);
  }
}

void SmokeDamage::OnTriggerExit(Collider* other) {
  if (!other) return;
  Transform* t = other->gameObject()->transform();
  auto it = std::find_if(_targetsInSmoke.begin(), _targetsInSmoke.end(), [t](const Ref<Transform>& e) { return e.get() == t; });
  if (it != _targetsInSmoke.end()) _targetsInSmoke.erase(it);
}

void SmokeDamage::Update() {
  if (!_isActive) return;
  const float dt = world().time().deltaTime;
  _timer -= dt;
  // The end is tested before the damage, so a round due at the same moment is dropped. With the
  // defaults of 8 seconds and a 1 second interval, a target gets at most seven rounds of 5, or 35
  // damage.
  if (_timer <= 0.0f) {
    Deactivate();
    return;
  }
  _damageTimer -= dt;
  if (_damageTimer > 0.0f) return;
  // Drops entries whose object is gone. Going from the back keeps the indexes still to be visited
  // valid after an erase.
  for (size_t i = _targetsInSmoke.size(); i-- > 0;) {
    if (!_targetsInSmoke[i]) _targetsInSmoke.erase(_targetsInSmoke.begin() + static_cast<long>(i));
  }
  DamageTargets();
  _damageTimer = _damageInterval;
}

void SmokeDamage::DamageTargets() {
  // Other clients still keep the list and the timers but deal no damage.
  if (IsOtherClient(world())) return;
  std::vector<DamageReceiver*> hurt;
  for (const Ref<Transform>& t : _targetsInSmoke) {
    DamageReceiver* r = t ? DamageReceiverOf(t->gameObject()) : nullptr;
    // Several entries can lead to the same receiver, for instance one per collider from Start;
    // `hurt` limits it to one hit per round.
    if (!r || std::find(hurt.begin(), hurt.end(), r) != hurt.end()) continue;
    hurt.push_back(r);
    DamageHit hit;
    hit.amount = static_cast<float>(_damage);
    hit.point = t->position();
    hit.attacker = AttackerKind::Potted;
    hit.source = DamageSource::Blast;
    r->ReceiveDamage(hit);
  }
}

void SmokeDamage::Deactivate() {
  _isActive = false;
  if (volume_) volume_->SetEnabled(false);
  // The object stays for the particle system's main duration, or one second without particles.
  float fade = kFadeWithoutParticles;
  if (_smokeParticles) {
    _smokeParticles->Stop();
    fade = _smokeParticles->main.duration;
  }
  world().Destroy(gameObject(), fade);
}

}  // namespace hw
