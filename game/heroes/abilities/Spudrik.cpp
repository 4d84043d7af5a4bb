/*
 * Arms a mine, watches for zombies within reach, and answers with damage, a push, an effect and a
 * camera shake. Fly moves it to its place along an arc. Update polls ZombieWithinReach and calls
 * Explode, which does the damage where the role permits and sends Explode_RPC from the master;
 * both then meet in ShowBlast, which only shows and records. ShowBlast ends by starting
 * RemovalRoutine, and hasExploded keeps Explode from running twice in the meantime.
 */
#include "game/heroes/abilities/Spudrik.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/AbilityRules.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieHealth.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

float Spudrik::DamageAt(float distance) const { return FalloffLerp(maxDamage, minDamage, distance, explosionRadius); }
float Spudrik::ForceAt(float distance) const { return FalloffLerp(maxForce, minForce, distance, explosionRadius); }

void Spudrik::Awake() {
  ExplodeOp::Receive<&Spudrik::Explode_RPC>(GetComponent<NetworkView>(), this);
}

void Spudrik::Start() {
  // Only Update looks at canExplode; a direct call to Explode does not wait for arming.
  Invoke([this] { canExplode = true; }, kArmingSeconds);
  if (animator) animator->SetInteger("Idle", 0);
}

void Spudrik::Update() {
  if (hasExploded || !canExplode || RoleOf(world()) == NetRole::Other) return;
  if (ZombieWithinReach()) Explode();
}

bool Spudrik::ZombieWithinReach() const {
  return !Physics::OverlapSphere(world(), transform()->position(), activationRadius, zombieLayer).empty();
}

// ---------------------------------------------------------------- flight

void Spudrik::Fly(Vector3 target, Quaternion rotation, float duration, float arcHeight) {
  StartCoroutine(FlightRoutine(target, rotation, duration, arcHeight));
}

Routine Spudrik::FlightRoutine(Vector3 target, Quaternion rotation, float duration, float arcHeight) {
  flying_ = true;
  const Vector3 start = transform()->position();
  float elapsed = 0.0f;
  // A duration of zero or less skips the loop and lands at once.
  while (elapsed < duration) {
    const float u = duration > 0.0f ? elapsed / duration : 1.0f;
    // With arcHeight 2 the mine is 1.41 above the straight line a quarter of the way along and 2
    // at the middle.
    transform()->SetPosition(Vector3::Lerp(start, target, Mathf::Clamp01(u)) +
                             Vector3::up() * (std::sin(u * Mathf::PI) * arcHeight));
    co_await NextFrame();
    elapsed += world().time().deltaTime;
  }
  // The last step in the loop stops short of the target, so the exact place is set here.
  transform()->SetPosition(target);
  transform()->SetRotation(rotation);
  flying_ = false;
}

// ---------------------------------------------------------------- blast

void Spudrik::Explode() {
  if (hasExploded) return;
  const NetRole role = RoleOf(world());
  NetworkView* v = GetComponent<NetworkView>();
  // A networked copy in the Other role waits for Explode_RPC; a mine without a view ID goes on
  // locally.
  if (role == NetRole::Other && v && v->ViewID()) return;
  hasExploded = true;
  const int hits = DamageZombies();
  // The count travels along because receivers do no damage and have nothing to count.
  if (role == NetRole::Master && v && v->ViewID()) ExplodeOp::Send(*v, hits);
  ShowBlast(hits);
}

void Spudrik::Explode_RPC(int hits) {
  if (hits < 0) hits = 0;
  hasExploded = true;
  ShowBlast(hits);
}

int Spudrik::DamageZombies() {
  // Alone or on the master only: the health is lowered directly, with no death
  // check, so a zombie left at zero or below dies on the next hit it takes.
  const Vector3 at = transform()->position();
  const bool inRoom = RoleOf(world()) == NetRole::Master;
  int hits = 0;
  for (Collider* c : Physics::OverlapSphere(world(), at, explosionRadius, zombieLayer)) {
    auto* zombie = c->gameObject()->GetComponent<ZombieHealth>();
    if (!zombie) continue;
    // Measured to the zombie's origin while the query tests colliders, so d can exceed
    // explosionRadius at the edge.
    const float d = Vector3::Distance(at, zombie->transform()->position());
    zombie->currentHealth -= DamageAt(d);
    if (inRoom) ZombieHealth::SyncHealthOp::Send(zombie->GetComponent<NetworkView>(), zombie->currentHealth);
    Push(*zombie, d);
    ++hits;
  }
  return hits;
}

void Spudrik::Push(ZombieHealth& zombie, float distance) {
  auto* body = zombie.GetComponent<Rigidbody>();
  if (!body) {
    log().Warning("Spudrik: zombie " + zombie.gameObject()->name() + " has no rigid body to push");
    return;
  }
  const float f = ForceAt(distance);
  Vector3 away = zombie.transform()->position() - transform()->position();
  away = away.magnitude() > 1e-5f ? away.normalized() : Vector3::zero();
  // With f = 10 the impulse is 10 away from the mine plus 20 upwards; a zombie exactly on the mine
  // gets only the upward part.
  body->AddForce(away * f + Vector3::up() * (2.0f * f), ForceMode::Impulse);
}

void Spudrik::ShowBlast(int hits) {
  const NetworkView* v = GetComponent<NetworkView>();
  world().Local<MatchTrace>().Record("mine_blast", {{"view", v ? v->ViewID() : 0}, {"hits", hits}});
  ShakeCameras();
  if (!explosionEffect.empty() && world().HasTemplate(explosionEffect)) {
    world().Instantiate(explosionEffect, transform()->position(), transform()->rotation());
  }
  StartCoroutine(RemovalRoutine());
}

void Spudrik::ShakeCameras() {
  const Vector3 at = transform()->position();
  for (GameObject* camera : world().FindGameObjectsWithTag(cameraTag)) {
    const float d = Vector3::Distance(at, camera->transform()->position());
    if (d > explosionRadius + kShakeReachBeyondBlast) continue;
    const float amplitude = MineShakeAmplitude(maxShakePower, d, explosionRadius);
    if (amplitude > 0.0f) StartCoroutine(ShakeRoutine(camera->transform(), amplitude));
  }
}

Routine Spudrik::ShakeRoutine(Transform* camera, float amplitude) {
  // The camera may vanish during a wait; the Ref lets the loop notice.
  Ref<Transform> shaken(camera);
  const Vector3 rest = camera->localPosition();
  float elapsed = 0.0f;
  while (elapsed < shakeDuration && shaken) {
    const Vector2 p = world().random().insideUnitCircle() * amplitude;
    // Each offset starts from the rest position, so the steps do not add up and drift.
    shaken->SetLocalPosition(rest + Vector3{p.x, p.y, 0.0f});
    co_await NextFrame();
    elapsed += world().time().deltaTime;
  }
  if (shaken) shaken->SetLocalPosition(rest);
}

Routine Spudrik::RemovalRoutine() {
  if (spudrik) spudrik->SetActive(false);
  // The shake routines still read this object's fields, so it must outlast shakeDuration.
  co_await WaitForSeconds(kRemovalSeconds);
  NetworkView* v = GetComponent<NetworkView>();
  // The role is read after the wait, as it may have changed since the blast.
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone || !v || !v->ViewID()) world().Destroy(gameObject());
  else if (role == NetRole::Master) world().Local<RelayClient>().Destroy(gameObject());
}

}  // namespace hw
