/*
 * Fires in two stages: TickAttack starts the shoot animation, and the event raised by that
 * animation starts the jet. OnShootEvent picks the route, a local coroutine or a Fire_RPC sent by
 * the master; both begin with StartFume and stop the particles after timeShoot. In between, Update
 * sees the particles emitting and calls TouchZombies at intervals, so the particle system's state
 * is what switches the touching on and off.
 */
#include "game/plants/VaporcapShootScript.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "game/common/Presentation.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantShot.h"
#include "game/projectiles/PeaProjectile.h"

namespace hw {

namespace {
constexpr const char* kZombieTag = "Zombie";
}

void VaporcapShootScript::Awake() {
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  NetworkView* v = GetComponent<NetworkView>();
  PlayShootAnimationOp::Receive<&VaporcapShootScript::PlayShootAnimation_RPC>(v, this);
  FireOp::Receive<&VaporcapShootScript::Fire_RPC>(v, this);
  RegisterAnimationEvent("OnShootEvent", [this] { OnShootEvent(); });
}

void VaporcapShootScript::TickAttack() {
  if (!behaviour || !behaviour->CanFire(firePoint.get()) || world().time().time < nextFireTime) return;
  PlayShootAnimationOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { PlayShootAnimation_RPC(); });
  // The cooldown counts from the animation, not from the fume that follows it.
  nextFireTime = world().time().time + world().random().Range(fireRateMin, fireRateMax);
}

void VaporcapShootScript::PlayShootAnimation_RPC() {
  if (behaviour) SetAnimatorTrigger(behaviour->PlantAnimator(), "ShootFume");
}

void VaporcapShootScript::OnShootEvent() {
  const NetRole role = RoleOf(world());
  NetworkView* v = GetComponent<NetworkView>();
  // Without a view, or with a view ID of zero, there is nothing to address a remote call to, so
  // the jet runs locally even in a room. A client that is not the master does nothing here and
  // waits for Fire_RPC.
  if (role == NetRole::Alone || !v || !v->ViewID()) StartCoroutine(ShootEnum());
  else if (role == NetRole::Master) FireOp::Send(v);
}

void VaporcapShootScript::StartFume() {
  if (behaviour) {
    behaviour->PlayRandomSoundEffect(shootSounds);
    behaviour->PlayRandomSoundEffectDistant(shootSoundsDistant);
  }
  if (myParticles) myParticles->Play();
  // Zero lets the first Update that finds the particles emitting touch at once, not one interval
  // later.
  touchTimer_ = 0.0f;
  RecordPlantAttack(*this, "fume", behaviour.get());
}

void VaporcapShootScript::Fire_RPC() {
  StartFume();
  // A stop left over from the previous jet would cut this one short: with timeShoot 1.5, a jet
  // started 1.4 seconds after the last would end after 0.1.
  if (pendingStop_) StopCoroutine(pendingStop_);
  pendingStop_ = Invoke([this] { StopParticles(); }, timeShoot);
}

Routine VaporcapShootScript::ShootEnum() {
  StartFume();
  co_await WaitForSeconds(timeShoot);
  StopParticles();
}

void VaporcapShootScript::StopParticles() {
  if (myParticles) myParticles->Stop();
}

void VaporcapShootScript::Update() {
  if (!myParticles || !myParticles->isEmitting()) return;
  touchTimer_ -= world().time().deltaTime;
  if (touchTimer_ > 0.0f) return;
  // Set afresh rather than added to, so a long frame gives one touch and no catching up. The
  // fallback keeps an interval of zero or less from touching on every frame.
  touchTimer_ = fumeTouchInterval > 0.0f ? fumeTouchInterval : 0.25f;
  TouchZombies();
}

int VaporcapShootScript::TouchZombies() {
  if (!firePoint || !fumeCarrier) return 0;
  const Vector3 origin = firePoint->position();
  const Vector3 forward = firePoint->forward();
  std::vector<GameObject*> touched;
  for (Collider* c : Physics::OverlapSphere(world(), origin, fumeRange, fumeLayers)) {
    GameObject* g = c->gameObject();
    if (!g->CompareTag(kZombieTag) || std::find(touched.begin(), touched.end(), g) != touched.end()) continue;
    // The angle is taken to the object's position, not to its collider: at 30 degrees, a zombie
    // standing 35 off is left out even if its collider reaches into the cone.
    if (Vector3::Angle(forward, g->transform()->position() - origin) > fumeConeDegrees) continue;
    touched.push_back(g);
    fumeCarrier->OnParticleCollision(g);
  }
  return static_cast<int>(touched.size());
}

}  // namespace hw
