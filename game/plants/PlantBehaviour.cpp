/*
 * Chooses a target for the plant and turns its pivots towards it. A coroutine on the deciding
 * client runs FindClosestVisibleTarget at intervals and stores the result in currentTarget and
 * hasValidTarget, which the attacks and LateUpdate then read. Attacks can also drop the target
 * between searches, since CanFire validates it again. When the master changes, the old master's
 * coroutine ends itself and the hook made in Awake starts one on the new master.
 */
#include "game/plants/PlantBehaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/MasterSwitchHook.h"
#include "game/common/NetRole.h"
#include "game/common/Presentation.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PlantRules.h"
#include "game/zombies/ZombieBody.h"

namespace hw {

namespace {
constexpr const char* kZombieTag = "Zombie";
constexpr float kTouchingDistance = 0.2f;
// With a detectionRadius of 15, sight reaches 18.
constexpr float kSightSlack = 1.2f;      ///< Targets handed over by the attacks may be this much further.
constexpr float kRayOvershoot = 0.3f;
constexpr float kSelfHitDistance = 0.12f;
constexpr float kTurningDegrees = 3.0f;
constexpr float kNeckRateFactor = 1.35f;
constexpr int kTauntDraws = 3;           ///< One taunt in three new targets.
}  // namespace

// Defined here, where MasterSwitchHook is a complete type, because the header only declares it and
// the unique_ptr member must be able to delete it.
PlantBehaviour::PlantBehaviour() = default;
PlantBehaviour::~PlantBehaviour() = default;

int PlantBehaviour::DamageDealerID() const {
  return isMinePottedPlantReward ? isMinePottedPlantReward->idDealer : kNoDamageDealer;
}

// A plant without a PlantHealth never counts as dead.
bool PlantBehaviour::IsDead() const { return plantHealth && plantHealth->isDie; }

void PlantBehaviour::Awake() {
  if (!plantHealth) plantHealth = GetComponent<PlantHealth>();
  if (!isMinePottedPlantReward) isMinePottedPlantReward = GetComponent<IsMinePottedPlantReward>();
  masterSwitch_ = std::make_unique<MasterSwitchHook>(world(), [this] { OnMasterClientSwitched(); });
}

// The hook's callback captures this, so the hook must not outlive the component.
void PlantBehaviour::OnDestroy() { masterSwitch_.reset(); }

void PlantBehaviour::Start() {
  PlayRandomSound(spawnSounds);
  if (horizontalPivot) initialHorizontalRotation = horizontalPivot->rotation();
  if (verticalPivot) initialVerticalRotation = verticalPivot->localRotation();
  // Without this, a plant placed facing 90 degrees away from identity would seem to turn on its
  // first frame.
  lastHorizontalRotation = horizontalPivot ? horizontalPivot->rotation() : Quaternion::identity();
  if (!IsOtherClient(world())) StartTargetChecks();
}

void PlantBehaviour::OnMasterClientSwitched() {
  if (IsMaster(world()) && gameObject()->activeInHierarchy()) StartTargetChecks();
}

void PlantBehaviour::StartTargetChecks() {
  // Keeps a second search from running beside the first, for example when a client that is already
  // searching is told of a master switch.
  if (checks_ && IsCoroutineRunning(checks_)) return;
  checks_ = StartCoroutine(TargetCheckRoutine());
}

Routine PlantBehaviour::TargetCheckRoutine() {
  while (true) {
    // Both checks end the routine for good rather than pausing it; only StartTargetChecks brings
    // the search back.
    if (IsDead()) co_return;
    // A former master leaves the search to the new one.
    if (IsOtherClient(world())) co_return;
    FindClosestVisibleTarget();
    co_await WaitForSeconds(kTargetCheckInterval);
  }
}

// ---------------------------------------------------------------- sight

bool PlantBehaviour::IsTargetVisible(Transform* target) const {
  if (!target) return false;
  const Vector3 origin = sightOrigin ? sightOrigin->position() : transform()->position();
  const Vector3 offset = target->position() - origin;
  const float d = offset.magnitude();
  // Also keeps the division below away from a near-zero distance.
  if (d < kTouchingDistance) return true;
  if (d > kSightSlack * detectionRadius) return false;
  auto hits = Physics::RaycastAll(world(), origin, offset / d, d + kRayOvershoot, obstacleMask | zombieMask,
                                  QueryTriggerInteraction::Ignore);
  // The loop lets the nearest relevant hit decide, so it needs the hits in order of distance. With
  // a wall at 4 and the target at 6 the answer is no; with another zombie at 3 in front of that
  // wall it is yes.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  for (const RaycastHit& hit : hits) {
    // Skips hits right at the ray's start, so a collider around the sight origin doesn't block the
    // view.
    if (hit.distance < kSelfHitDistance || !hit.collider) continue;
    GameObject* struck = hit.collider->gameObject();
    // Zombies never block sight, whether or not they are the target.
    if (struck->transform() == target || struck->transform()->IsChildOf(target) || struck->CompareTag(kZombieTag)) return true;
    if (obstacleMask & Layers::Mask(struck->layer())) return false;
  }
  // Meeting no obstacle counts as visible, even if the ray never touched the target.
  return true;
}

bool PlantBehaviour::IsTargetValid(Transform* target) const {
  if (!target || !target->gameObject()->CompareTag(kZombieTag)) return false;
  // A hard limit from the plant's own position. IsTargetVisible measures from sightOrigin, so its
  // slack leaves room for the offset between the two points.
  if (Vector3::Distance(transform()->position(), target->position()) > detectionRadius) return false;
  return IsTargetVisible(target);
}

// More than a query: on failure it forgets the target and stops the turning animation.
bool PlantBehaviour::ValidateCurrentTarget() {
  if (currentTarget && hasValidTarget && IsTargetValid(currentTarget.get())) return true;
  LoseTarget();
  return false;
}

void PlantBehaviour::ClearTarget() { LoseTarget(); }

bool PlantBehaviour::CanFire(const Transform* firePoint) {
  // A missing muzzle returns before validation, so the target is kept in that case.
  if (!firePoint || !ValidateCurrentTarget()) return false;
  return IsInAimCone(firePoint->forward(), currentTarget->position() - firePoint->position(), detectionRadius);
}

void PlantBehaviour::LoseTarget() {
  currentTarget.reset();
  hasValidTarget = false;
  SetAnimatorBool(plantAnimator, "IsTurning", false);
}

void PlantBehaviour::FindClosestVisibleTarget() {
  if (currentTarget && hasValidTarget) {
    // A plant never switches to a better target while its current one stays valid.
    if (IsTargetValid(currentTarget.get())) return;
    LoseTarget();
  }
  const Vector3 here = transform()->position();
  const Vector3 forward = transform()->forward();
  // Scored first and tried best first, so only the candidates that could win
  // cost a sight ray; the stable order keeps the first listed of equal scores.
  struct Candidate {
    Transform* t;
    float score;
  };
  std::vector<Candidate> candidates;
  for (Collider* c : Physics::OverlapSphere(world(), here, detectionRadius, zombieMask)) {
    GameObject* g = c->gameObject();
    if (!g->CompareTag(kZombieTag)) continue;
    const Vector3 to = g->transform()->position() - here;
    // A zombie exactly at the plant's position gives no direction to measure, so it counts as
    // straight ahead.
    const float angle = to.sqrMagnitude() > 0.0f ? Vector3::Angle(forward, to) : 0.0f;
    candidates.push_back({g->transform(), TargetScore(angle, to.magnitude(), detectionRadius)});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  Transform* best = nullptr;
  for (const Candidate& c : candidates) {
    // The overlap test goes by colliders but this one by position: a zombie whose collider reaches
    // in to 14.8 while its position is at 15.2 is listed, then rejected at radius 15.
    if (IsTargetValid(c.t)) {
      best = c.t;
      break;
    }
  }
  if (!best) return;
  currentTarget = best;
  hasValidTarget = true;
  // The draw is 0, 1 or 2. It happens only when a new target is taken, since keeping the old one
  // returned earlier.
  if (world().random().Range(0, kTauntDraws) == 1 && plantHealth) {
    PlayRandomClip(plantHealth->audioSource, tauntSounds, world().random());
  }
}

// ---------------------------------------------------------------- turning

void PlantBehaviour::Update() {
  if (IsOtherClient(world()) || IsDead()) return;
  // Undoes the "Idle" value of 1 with which Pipwick starts its gatling loop, so the loop stops
  // once the target is lost.
  if (!hasValidTarget && plantAnimator) plantAnimator->SetInteger("Idle", 0);
}

void PlantBehaviour::LateUpdate() {
  // Turns before measuring, so UpdateTurnAnimation sees this frame's movement. The measuring runs
  // on every client, as it needs only the pivot's rotation and no target.
  if (!IsOtherClient(world()) && !IsDead() && hasValidTarget && currentTarget) TurnTowardsTarget(world().time().deltaTime);
  UpdateTurnAnimation();
}

void PlantBehaviour::TurnTowardsTarget(float dt) {
  const Vector3 aim = currentTarget->position();
  if (horizontalPivot) {
    Vector3 flat = aim - horizontalPivot->position();
    // Dropping the height leaves a pure left-right turn. A target almost directly above or below
    // then leaves too short a vector to give a direction, so the pivot keeps its rotation.
    flat.y = 0.0f;
    if (flat.sqrMagnitude() > 0.001f) {
      horizontalPivot->SetRotation(Quaternion::Slerp(horizontalPivot->rotation(), Quaternion::LookRotation(flat), rotationSpeed * dt));
    }
  }
  if (hasVerticalNeck && verticalPivot) {
    Transform* parent = verticalPivot->parent();
    const Vector3 world = aim - verticalPivot->position();
    // The neck's rotation is set relative to its parent, so the direction must be in the parent's
    // space too.
    const Vector3 v = parent ? parent->InverseTransformDirection(world) : world;
    // For v = (0, 1, 1) the angle is 45 degrees, held to the default maximum of 40.
    const float angle = Mathf::Clamp(std::atan2(v.z, v.y) * Mathf::Rad2Deg, minVerticalAngle, maxVerticalAngle);
    const Quaternion target = Quaternion::AngleAxis(angle, Vector3::forward());
    verticalPivot->SetLocalRotation(Quaternion::Slerp(verticalPivot->localRotation(), target, rotationSpeed * kNeckRateFactor * dt));
  }
}

void PlantBehaviour::UpdateTurnAnimation() {
  if (!plantAnimator || !horizontalPivot) return;
  const Quaternion now = horizontalPivot->rotation();
  // Nearly equal rotations count as no turn, which keeps rounding noise out; the cut-off is about
  // 0.16 degrees. fabs is needed because a quaternion and its negative are the same rotation.
  const float angle = std::fabs(Quaternion::Dot(now, lastHorizontalRotation)) > 0.999999f ? 0.0f : Quaternion::Angle(now, lastHorizontalRotation);
  // The angle is the change since the last frame: at speed 12 and dt 0.02 the pivot covers 0.24 of
  // what remains, so 30 degrees off moves 7.2 and counts as turning, while 10 off moves 2.4 and
  // doesn't.
  plantAnimator->SetBool("IsTurning", angle > kTurningDegrees);
  lastHorizontalRotation = now;
}

// ---------------------------------------------------------------- sounds

void PlantBehaviour::PlayRandomSound(const std::vector<const AudioClip*>& clips) {
  PlayRandomClip(audioSource, clips, world().random());
}
void PlantBehaviour::PlayRandomSoundEffect(const std::vector<const AudioClip*>& clips) {
  PlayRandomClip(effectAudioSource, clips, world().random());
}
// Has its own source, as attacks play the near and distant sounds of one shot together.
void PlantBehaviour::PlayRandomSoundEffectDistant(const std::vector<const AudioClip*>& clips) {
  PlayRandomClip(effectAudioSourceDistant, clips, world().random());
}
void PlantBehaviour::PlayPotSound() { PlayRandomSound(potSounds); }

}  // namespace hw
