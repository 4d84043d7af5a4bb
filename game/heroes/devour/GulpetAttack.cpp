/*
 * Runs the hero's bite and swallow from one held input. On the owner's side, each Update first
 * looks for a zombie to swallow and records the result in isCanSpineAttack, which then decides
 * whether the same input may bite. A bite travels through BiteOp to play everywhere, while a
 * swallow starts the zombie's sequence directly or asks the master for it. isEatingNow blocks new
 * swallows until the chewing routine clears it.
 */
#include "game/heroes/devour/GulpetAttack.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/garden/props/ObjectHPScript.h"
#include "game/heroes/abilities/AbilityRules.h"
#include "game/heroes/abilities/HeroAbilityNet.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/heroes/movement/PlayerController.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieHealth.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

// `lowerPart` must already be in lower case, since only the name is converted.
bool NameContains(const std::string& name, const std::string& lowerPart) {
  std::string lower = name;
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(lowerPart) != std::string::npos;
}

Transform* FirstNamed(Transform* t, const std::string& lowerPart) {
  if (NameContains(t->gameObject()->name(), lowerPart)) return t;
  for (Transform* child : t->children()) {
    if (Transform* found = FirstNamed(child, lowerPart)) return found;
  }
  return nullptr;
}

}  // namespace

Transform* FindSpineBone(Transform* root) {
  if (!root) return nullptr;
  // Two full passes let a deep "Spine1" win over a "Spine" above it; a single pass testing both
  // would stop at the parent.
  if (Transform* bone = FirstNamed(root, "spine1")) return bone;
  if (Transform* bone = FirstNamed(root, "spine")) return bone;
  return root;
}

// ---------------------------------------------------------------- lifecycle

void GulpetAttack::Awake() {
  // Registered in Awake because a remote copy may be switched off before its Start, yet still has
  // to receive these calls.
  NetworkView* v = HeroViewOf(*this);
  BiteOp::Receive<&GulpetAttack::Bite_RPC>(v, this);
  EatZombieOp::Receive<&GulpetAttack::EatZombie_RPC>(v, this);
}

void GulpetAttack::Start() {
  if (armTransform) armTransform->SetLocalScale(Vector3::one());
  isPcControls = IsPCControls::ReadFrom(world());
  const NetworkView* v = HeroViewOf(*this);
  damageDealerID = RoleOf(world()) != NetRole::Alone && v ? v->ViewID() : kNoDamageDealer;
}

void GulpetAttack::Update() {
  if (!RunsOwnerSide(*this)) return;
  if (isPcControls) PCControls();
  // Must come before the bite, which relies on the isCanSpineAttack value this call has just set.
  CheckAndEatFromBehind();
  if (isHolding && !isCanSpineAttack) BiteAnim();
}

void GulpetAttack::PCControls() { isHolding = world().input().GetMouseButton(0); }

// Without a controller the hero counts as grounded, so a swallow is still possible.
bool GulpetAttack::Grounded() const { return !playerController || playerController->isGrounded; }

// ---------------------------------------------------------------- bite

void GulpetAttack::BiteAnim() {
  if (isCanSpineAttack || world().time().time < nextAttackTime) return;
  if (animator) animator->SetTrigger("Bite");
  Bite();
  // A rate of 2 gives a bite every 0.5 s; the floor prevents division by zero and caps the wait at
  // 1000 s.
  nextAttackTime = world().time().time + 1.0f / std::max(attackRate, 1e-3f);
}

void GulpetAttack::Bite() { BiteOp::RunOrSend(world(), HeroViewOf(*this), [this] { Bite_RPC(); }); }

void GulpetAttack::Bite_RPC() {
  if (animator) animator->SetTrigger("Bite");
  PlayRandomClip(meleeAttackAudioSource.get(), meleeAttackAudioClips, world().random());
  if (meleeAttackParticleSystem) meleeAttackParticleSystem->Play();
  // The effects above play on every client, but only the owner's side applies damage, so one bite
  // is not counted once per client.
  if (RunsOwnerSide(*this)) ApplyBite();
}

void GulpetAttack::ApplyBite() {
  const Vector3 centre = attackPoint ? attackPoint->position() : transform()->position();
  ZombieHealth* zombie = nullptr;
  PlayerHealth* hero = nullptr;
  ObjectHPScript* prop = nullptr;
  // Each pointer keeps its first match, so a zombie with three colliders in the sphere is still
  // hurt once. The parent search lets a collider on a limb lead to the health component above it.
  for (Collider* c : Physics::OverlapSphere(world(), centre, attackRange, enemyLayer)) {
    GameObject* g = c->gameObject();
    if (!zombie) zombie = g->GetComponentInParent<ZombieHealth>();
    if (!hero) hero = g->GetComponentInParent<PlayerHealth>();
    if (!prop) prop = g->GetComponentInParent<ObjectHPScript>();
  }
  // One bite hurts at most one zombie, one hero and one object.
  if (zombie) zombie->TakeDamage(attackDamage, hitPoint, damageDealerID);
  if (hero) hero->TakeDamage(attackDamage, damageDealerID);
  if (prop) {
    prop->TakeDamage(attackDamage);
    log().Info("ObjWasBite");
  }
}

// ---------------------------------------------------------------- swallow

ZombieHealth* GulpetAttack::FindZombieBehind() const {
  const Vector3 centre = attackPoint ? attackPoint->position() : transform()->position();
  const Vector3 heroForward = transform()->forward();
  for (Collider* c : Physics::OverlapSphere(world(), centre, eatRange, enemyLayer)) {
    auto* zombie = c->gameObject()->GetComponentInParent<ZombieHealth>();
    if (!zombie || !zombie->canBeEaten || zombie->isDying() || !zombie->isAlive) continue;
    // Only the two facings are compared here; closeness has already been settled by the sphere
    // around the attack point.
    if (IsBehind(heroForward, zombie->transform()->forward())) return zombie;
  }
  return nullptr;
}

void GulpetAttack::CheckAndEatFromBehind() {
  // Leaving here keeps isCanSpineAttack true from the swallow, so BiteAnim stays blocked while the
  // hero chews.
  if (isEatingNow) return;
  ZombieHealth* zombie = FindZombieBehind();
  if (!zombie) {
    isCanSpineAttack = false;
    ClearMarker();
    return;
  }
  isCanSpineAttack = true;
  // An unchanged target keeps its marker instead of getting a new one each frame.
  if (!currentSpawnedMarker || lastTargetZombie.get() != zombie) MarkZombie(*zombie);
  if (isHolding && Grounded()) Swallow(*zombie);
}

void GulpetAttack::MarkZombie(ZombieHealth& zombie) {
  if (currentSpawnedMarker) world().Destroy(currentSpawnedMarker.get());
  currentSpawnedMarker.reset();
  // Recorded even if no marker can be made, so the target is known either way.
  lastTargetZombie = &zombie;
  if (backMarkerPrefab.empty() || !world().HasTemplate(backMarkerPrefab)) return;
  Transform* bone = FindSpineBone(zombie.transform());
  GameObject* marker = world().Instantiate(backMarkerPrefab, bone->position(), zombie.transform()->rotation());
  if (!marker) return;
  marker->transform()->SetParent(bone, true);
  // Moves the marker 0.3 units out behind the zombie, along its own facing, so that it does not
  // sit at the bone itself.
  marker->transform()->SetPosition(marker->transform()->position() - zombie.transform()->forward() * kMarkerBack);
  currentSpawnedMarker = marker;
}

void GulpetAttack::ClearMarker() {
  if (currentSpawnedMarker) world().Destroy(currentSpawnedMarker.get());
  currentSpawnedMarker.reset();
  lastTargetZombie.reset();
}

void GulpetAttack::Swallow(ZombieHealth& zombie) {
  // The empty marker makes the first check after chewing mark again, even if the target is the
  // same zombie.
  if (currentSpawnedMarker) world().Destroy(currentSpawnedMarker.get());
  currentSpawnedMarker.reset();
  StartCoroutine(CannotMoveCoroutine());
  // Set within the same Update, so an input that stays held cannot start a second swallow on the
  // next frame.
  isEatingNow = true;
  if (animator) {
    animator->SetTrigger("EatSuccess");
    animator->SetFloat("X", 0.0f);
    animator->SetFloat("Y", 0.0f);
  }
  NetworkView* heroView = HeroViewOf(*this);
  const NetRole role = RoleOf(world());
  const NetworkView* zombieView = zombie.GetComponent<NetworkView>();
  // Only a client that is not the master sends a request, and it needs both views to do so;
  // otherwise the sequence starts directly.
  if (role == NetRole::Other && heroView && zombieView && zombieView->ViewID()) {
    EatZombieOp::Send(*heroView, zombieView->ViewID());
  } else {
    zombie.StartBeingEaten(transform(), damageDealerID);
  }
  // The hero chews without waiting for the master's answer.
  StartCoroutine(ChewRoutine());
}

void GulpetAttack::EatZombie_RPC(int zombieViewID) {
  if (RoleOf(world()) != NetRole::Master) return;
  auto* relay = world().TryLocal<RelayClient>();
  NetworkView* zombieView = relay ? relay->GetView(zombieViewID) : nullptr;
  ZombieHealth* zombie = zombieView ? zombieView->GetComponent<ZombieHealth>() : nullptr;
  // The owner's checks are repeated because the zombie may have died or been taken while the
  // request was on its way.
  if (!zombie || !zombie->canBeEaten || !zombie->isAlive || zombie->isDying()) {
    log().Warning("EatZombie_RPC refused: no zombie to eat with view " + std::to_string(zombieViewID));
    return;
  }
  // The owner searches around the attack point and by collider, while this measures between the
  // two roots, so the slack covers the difference. With the defaults the limit is 2 + 2 = 4 units.
  if (Vector3::Distance(zombie->transform()->position(), transform()->position()) > eatRange + kEatReachSlack) {
    log().Warning("EatZombie_RPC refused: the zombie is out of the hero's reach");
    return;
  }
  zombie->StartBeingEaten(transform(), damageDealerID);
}

Routine GulpetAttack::CannotMoveCoroutine() {
  if (playerController) playerController->isCanMove = false;
  // Movement returns before the chewing ends: 2.5 s against 5 + 1.5 = 6.5 s with the defaults.
  co_await WaitForSeconds(kHoldSeconds);
  if (playerController) playerController->isCanMove = true;
}

Routine GulpetAttack::ChewRoutine() {
  if (playerController) playerController->moveSpeedMultipiller = moveSpeedMultipiller;
  if (armTransform) armTransform->SetLocalScale(Vector3::one());
  co_await WaitForSeconds(durationChew);
  if (animator) animator->SetTrigger("StopChewing");
  co_await WaitForSeconds(kAfterChewSeconds);
  // Cleared only after the closing animation's wait, and from here the next Update may look for a
  // zombie again.
  isEatingNow = false;
  if (armTransform) armTransform->SetLocalScale(Vector3::zero());
  if (playerController) playerController->moveSpeedMultipiller = 1.0f;
}

}  // namespace hw
