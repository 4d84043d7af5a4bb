/*
 * Drives a self-contained shooting plant that picks its own target afresh each frame. Update first
 * clears the target and looks for zombies close enough to scare it, then searches, aims and plays
 * idle animations. Search only starts the "Shoot" animation; the shot leaves later, when the
 * "Fire" animation event calls Fire, which runs ShootLocal through the network operation. The
 * target may be gone by then, so ShootLocal copes with having none.
 */
#include "game/plants/FretcapScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/common/Presentation.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PlantShot.h"
#include "game/plants/StandaloneSight.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/zombies/ZombieBody.h"

namespace hw {

namespace {
constexpr float kTurnDegrees = 5.0f;
constexpr float kTurnHold = 0.4f;
// Added to the unit aim direction before it is scaled by fireForce: at force 30 a shot strays by
// up to 3 along world x or z, and by up to 0.3 vertically through kUpSpray.
constexpr float kSideSpray = 0.1f;
constexpr float kUpSpray = 0.01f;
}  // namespace

void FretcapScript::Awake() {
  FireOp::Receive<&FretcapScript::Fire_RPC>(GetComponent<NetworkView>(), this);
  RegisterAnimationEvent("Fire", [this] { Fire(); });
}

void FretcapScript::Start() {
  PlayRandomClip(audioSource, spawnSounds, world().random());
  if (plantHealth) maxHealth = plantHealth->health;
  currentHealth = maxHealth;
  // Seeds the rotation that Aim hands to TurnPivotTowards, which would otherwise start from
  // identity.
  if (horizontalPivot) lastRotation = horizontalPivot->rotation();
}

bool FretcapScript::IsVisible(const Transform* target) const {
  if (!target || !firePoint) return false;
  const Vector3 to = target->position() - firePoint->position();
  const float d = to.magnitude();
  // Returning here also keeps the division below from dividing by zero.
  if (d <= 0.0f) return true;
  RaycastHit hit;
  // The ray ends detectionRadius from the muzzle, while Search measures from the plant's own
  // position. A ray that meets nothing counts as not visible.
  if (!Physics::Raycast(world(), firePoint->position(), to / d, hit, detectionRadius)) return false;
  // The first thing the ray meets must be the target itself (or a part of it).
  const Transform* struck = hit.collider ? hit.collider->transform() : nullptr;
  return struck && (struck == target || struck->IsChildOf(target));
}

void FretcapScript::Update() {
  if (plantHealth && plantHealth->isDie) return;
  HideFromNearZombies();
  if (isScary) return;
  Search();
  const float dt = world().time().deltaTime;
  if (currentTarget) Aim(dt);
  IdleAnimation(dt);
}

void FretcapScript::HideFromNearZombies() {
  // The target never outlives a frame: Search must run after this to set it again, and a scared
  // plant is left with none.
  currentTarget.reset();
  // The default radius of 0 turns hiding off, but only after the target has been cleared.
  if (scaryRadius <= 0.0f) return;
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), scaryRadius, zombieMask)) {
    if (!c->gameObject()->CompareTag("Zombie") || !IsVisible(c->gameObject()->transform())) continue;
    SetAnimatorTrigger(plantAnimator, "ScaryTrigger");
    isScary = true;
  }
}

void FretcapScript::Search() {
  // Nearest first, so only candidates that could still win cost a sight ray:
  // the first visible one is the nearest, which the walk over every candidate
  // in overlap order would also have ended on.
  struct Candidate {
    Transform* t;
    float d;
  };
  std::vector<Candidate> candidates;
  const Vector3 here = transform()->position();
  for (Collider* c : Physics::OverlapSphere(world(), here, detectionRadius, zombieMask)) {
    if (c->gameObject()->CompareTag("Zombie")) candidates.push_back({c->gameObject()->transform(), Vector3::Distance(here, c->transform()->position())});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  for (const Candidate& c : candidates) {
    if (!IsVisible(c.t)) continue;
    currentTarget = c.t;
    canFire = true;
    // fireRate is the number of seconds between shots, not shots per second: a shot started at
    // 10.0 with 1.5 allows the next at 11.5.
    if (world().time().time >= nextFireTime) {
      SetAnimatorTrigger(plantAnimator, "Shoot");
      nextFireTime = world().time().time + fireRate;
    }
    return;
  }
  canFire = false;
  SetAnimatorBool(plantAnimator, "IsTurning", false);
}

void FretcapScript::Aim(float dt) {
  // Dereferences currentTarget unchecked, so call Aim only with a target set, as Update does.
  TurnPivotTowards(world(), horizontalPivot.get(), currentTarget->position(), rotationSpeed, plantAnimator.get(), lastRotation,
                   lastTurnTime, kTurnDegrees, kTurnHold);
  if (!verticalPivot) return;
  const Vector3 to = currentTarget->position() - verticalPivot->position();
  const float pitch = Mathf::Clamp(std::atan2(to.y, to.magnitude()) * Mathf::Rad2Deg, minVerticalAngle, maxVerticalAngle);
  const float x = verticalPivot->localEulerAngles().x;
  // LerpAngle takes the shorter way round, so 355 reaches 5 through 0. Clamp01 stops a long frame
  // from overshooting: 8 * 0.2 gives 1.6, held to 1.
  const float moved = Mathf::LerpAngle(x, pitch, Mathf::Clamp01(rotationSpeed * dt));
  verticalPivot->SetLocalEulerAngles({moved, 0.0f, 0.0f});
}

void FretcapScript::IdleAnimation(float dt) {
  if (IsVisible(transform())) return;
  // currentTime starts at 0, so the first frame to get here plays a trigger at once; later ones
  // wait a random 5 to 20 seconds by default. The empty check keeps Index from being asked to
  // choose among zero triggers.
  if (currentTime <= 0.0f && !triggers.empty()) {
    SetAnimatorTrigger(plantAnimator, triggers[world().random().Index(static_cast<int>(triggers.size()))]);
    currentTime = world().random().Range(minTimeAnim, maxTimeAnim);
  }
  currentTime -= dt;
}

void FretcapScript::Fire() {
  FireOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { ShootLocal(); });
}

void FretcapScript::Fire_RPC() { ShootLocal(); }

void FretcapScript::ShootLocal() {
  PlayRandomClip(audioSource, shootSounds, world().random());
  if (myParticles) myParticles->Play();
  if (!firePoint) return;
  // Without a target the shot flies straight out of the muzzle, with neither spray nor lift.
  Vector3 velocity = firePoint->forward() * fireForce;
  if (currentTarget) {
    const Vector3 d = (currentTarget->position() - firePoint->position()).normalized();
    Random& r = world().random();
    // Fire_RPC carries no velocity, so whoever runs this works it out from its own currentTarget
    // and random numbers.
    velocity = Vector3{d.x + r.Range(-kSideSpray, kSideSpray), d.y + amamam + r.Range(-kUpSpray, kUpSpray),
                       d.z + r.Range(-kSideSpray, kSideSpray)} * fireForce;
  }
  PeaProjectile* shot = FirePlantProjectile(*this, peaProjectilePrefab, *firePoint, velocity);
  if (shot) shot->SetParameters(minDamage, maxDamage, maxEffectiveDistance, fireForce, projectileLifetime, false);
}

}  // namespace hw
