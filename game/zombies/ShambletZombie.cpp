/*
 * Runs a zombie's frame loop on the client that may drive it, and switches behaviour and agent off
 * elsewhere. Update goes from the locomotion blend through target choice, threat look and attack
 * to facing; the attack step works on the target chosen before it, and a target within reach ends
 * the frame early. Spawn, taunt and recovery run as coroutines beside that loop and steer it
 * through shared flags: isCanMove holds the zombie still, isRecovering suspends the frame. After a
 * hand-over, recovery requests ownership, clears what interrupted routines left behind and retries
 * until it has a target.
 */
#include "game/zombies/ShambletZombie.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/common/MasterSwitchHook.h"
#include "game/common/NetRole.h"
#include "game/zombies/GremletAttackScript.h"
#include "game/zombies/ZombieAttackScript.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieHealth.h"
#include "game/zombies/ZombieTargeting.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
constexpr float kTargetChoiceInterval = 0.5f;
constexpr float kThreatLookInterval = 0.2f;
constexpr float kWalkFactor = 0.25f;
constexpr float kRunFactor = 1.0f;
constexpr float kAgentTurnRate = 360.0f;
constexpr float kTauntDelay = 0.5f;
constexpr float kRecoveryWait = 0.2f;
constexpr float kRecoveryInterval = 0.5f;
constexpr int kRecoveryAttempts = 10;
constexpr int kFirstForcedAttempt = 6;
constexpr float kMinFacingSqr = 0.0001f;
// Compared with a squared speed, so 0.01 means 0.1 units per second.
constexpr float kMinMovingSqr = 0.01f;
constexpr float kLocomotionLimit = 2.0f;
}  // namespace

ShambletZombie::ShambletZombie() = default;
ShambletZombie::~ShambletZombie() = default;

// ---------------------------------------------------------------- lifecycle

void ShambletZombie::Awake() {
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
  RegisterAnimationEvent("Walking", [this] { Walking(); });
  RegisterAnimationEvent("Run", [this] { Run(); });
  masterSwitch_ = std::make_unique<MasterSwitchHook>(world(), [this] { OnMasterSwitched(); });
}

void ShambletZombie::Start() {
  if (ShouldDrive()) Initialize();
  else SwitchOff();
}

void ShambletZombie::OnEnable() {
  // Undoes an enable made from outside on a client that may not drive the zombie, or on a dying
  // one.
  if (!ShouldDrive()) SwitchOff();
}

void ShambletZombie::OnDisable() {
  if (agent && agent->isActiveAndEnabled() && agent->isOnNavMesh()) agent->ResetPath();
}

void ShambletZombie::OnDestroy() {
  StopAllCoroutines();
  masterSwitch_.reset();
}

bool ShambletZombie::IsDying() const { return isDead || (zombieHealth && zombieHealth->isDying()); }

bool ShambletZombie::ShouldDrive() const { return RoleOf(world()) != NetRole::Other && !IsDying(); }

void ShambletZombie::SwitchOff() {
  // Behaviour before agent: OnDisable drops the path only while the agent is still active.
  SetEnabled(false);
  if (agent) agent->SetEnabled(false);
}

void ShambletZombie::Initialize() {
  if (agent) {
    // The agent halts just inside the range, at 1.4 for a range of 1.5, so a stopped zombie can
    // still hit.
    agent->stoppingDistance = attackRange - 0.1f;
    agent->angularSpeed = kAgentTurnRate;
    // FaceTowards turns the body; the agent must not turn it as well.
    agent->updateRotation = false;
  }
  // The random second either way keeps a crowd from sounding in unison: an interval of 5 gives
  // gaps of 4 to 6 seconds.
  nextIdleSoundTime = world().time().time + idleSoundInterval + world().random().Range(-1.0f, 1.0f);
  // Without this the first blend would measure a jump from the field's old value.
  previousPosition = transform()->position();
  if (isHaveSpawnAnim) spawnRoutine_ = StartCoroutine(SpawnAnimation());
  isInitialized = true;
}

Routine ShambletZombie::SpawnAnimation() {
  isCanMove = false;
  FireRandomTrigger(animator, spawnAnimations, world().random());
  if (!spawnEffectPrefab.empty() && world().HasTemplate(spawnEffectPrefab)) {
    world().Instantiate(spawnEffectPrefab, transform()->position(), transform()->rotation());
  }
  PlayRandomClip(audioSource, spawnSounds, world().random());
  co_await WaitForSeconds(timeToSpawn);
  isCanMove = true;
}

// ---------------------------------------------------------------- the frame

void ShambletZombie::Update() {
  if (!ShouldDrive()) {
    SwitchOff();
    return;
  }
  // Reached when the behaviour is enabled after a Start that switched it off; setting up takes
  // this whole frame.
  if (!isInitialized) {
    Initialize();
    return;
  }
  if (isRecovering) return;
  // Runs before the stillness checks, so the blend falls to zero while the zombie is held and
  // previousPosition stays current.
  UpdateLocomotion();
  if (!isCanMove || !isCanMoveFromFrozen || isDead) return;
  UpdateIdleSound();
  const float now = world().time().time;
  // The interval applies only while a target exists; without one the search runs every frame.
  if (now - lastTargetSearchTime > kTargetChoiceInterval || !target) {
    ChooseTarget();
    lastTargetSearchTime = now;
  }
  UpdateThreat();
  // Must precede UpdateAttack, which turns towards the attack script's own target.
  if (attackScript) attackScript->target = target;
  if (UpdateAttack()) return;
  if (isCanRotate && threatTarget) FaceTowards(threatTarget->transform()->position());
  else FaceMovement();
}

void ShambletZombie::UpdateLocomotion() {
  const float dt = world().time().deltaTime;
  const Vector3 position = transform()->position();
  if (dt > 0.0f && animator) {
    // Speed comes from the distance really covered, turned into the body's axes: 0.02 units
    // forward in 0.02 seconds is 1 unit per second, or 0.5 in Y when maxMoveSpeed is 2.
    const Vector3 local = transform()->InverseTransformDirection((position - previousPosition) / dt);
    const float x = Mathf::Clamp(local.x / maxMoveSpeed, -kLocomotionLimit, kLocomotionLimit);
    const float y = Mathf::Clamp(local.z / maxMoveSpeed, -kLocomotionLimit, kLocomotionLimit);
    // A standing crowd writes the same blend every frame; the look-up by name is skipped then.
    if (x != locomotionX_) SetAnimatorFloat(animator, "X", locomotionX_ = x);
    if (y != locomotionY_) SetAnimatorFloat(animator, "Y", locomotionY_ = y);
  }
  previousPosition = position;
}

void ShambletZombie::UpdateIdleSound() {
  const float now = world().time().time;
  if (now < nextIdleSoundTime) return;
  PlayRandomClip(audioSource, idleSounds, world().random());
  nextIdleSoundTime = now + idleSoundInterval + world().random().Range(-1.0f, 1.0f);
}

void ShambletZombie::UpdateThreat() {
  const float now = world().time().time;
  if (now - lastThreatSearchTime <= kThreatLookInterval) return;
  lastThreatSearchTime = now;
  // The threat only decides where the body looks; the walking goal and the attack use target.
  threatTarget = NearestWithTag(world(), ZombieTags::Player, transform()->position(), threatViewDistance);
}

// Returns true when the attack step owns the frame, which makes Update skip its own facing.
bool ShambletZombie::UpdateAttack() {
  const bool attacking = (attackScript && attackScript->isAttacking) ||
                         (gremletAttackScript && gremletAttackScript->isAttacking);
  if (attacking) {
    if (attackScript && attackScript->target) FaceTowards(attackScript->target->transform()->position());
    else if (!target && agent && agent->isOnNavMesh() && agent->velocity().sqrMagnitude() > kMinMovingSqr) StopAgent();
    return true;
  }
  if (!target) return false;
  const Vector3 goal = target->transform()->position();
  if (ReachDistanceTo(goal) > attackRange) return false;
  FaceTowards(goal);
  if (isGremletExploder) {
    if (gremletAttackScript) gremletAttackScript->Attack();
    // With isCanMove false, Update returns before this step, so the blast is not started again on
    // the next frame.
    isCanMove = false;
  } else if (attackScript && world().time().time > attackScript->lastAttackTime + attackCooldown) {
    attackScript->Attack();
  }
  // Also true during the cooldown: the zombie keeps facing its target and waits.
  return true;
}

// ---------------------------------------------------------------- targets and speed

float ShambletZombie::ReachDistanceTo(Vector3 point) const {
  return ZombieReachDistance(transform()->position(), agent ? agent->height : 0.0f, point);
}

void ShambletZombie::ChooseTarget() {
  const ZombieViewLimits limits{plantViewDistance, playerViewDistance, bulwixViewDistance};
  target = ChooseZombieTarget(world(), transform()->position(), limits);
  // Only a target in sight resets the clock; a stray one leaves it running, so later choices can
  // go on returning a stray target.
  if (target) noTargetSince_ = -1.0f;
  else target = StrayTarget();
  if (!agent || !agent->isOnNavMesh()) return;
  if (!target) {
    StopAgent();
    return;
  }
  const float distance = Vector3::Distance(transform()->position(), target->transform()->position());
  // With the defaults, a target 30 away gives 2 * 1 = 2 units per second and one 50 away 2 * 0.25
  // = 0.5. An exploder is never slowed to a walk here.
  if (distance <= runDistanceThreshold) walkingMultipiller = kRunFactor;
  else if (!isGremletExploder) walkingMultipiller = kWalkFactor;
  SetSpeed();
  // Sent again at each choice, which is how the agent follows a moving target.
  SendAgentTo(target);
}

GameObject* ShambletZombie::StrayTarget() {
  const float now = world().time().time;
  // A negative value means the clock is not running. Started at 20 with strayAfter 10, it yields
  // null until 30.
  if (noTargetSince_ < 0.0f) noTargetSince_ = now;
  if (now - noTargetSince_ < strayAfter) return nullptr;
  return NearestStrayTarget(world(), transform()->position());
}

void ShambletZombie::ForceFindAnyTarget() {
  target = AnyZombieTarget(world());
  if (target && agent && agent->isOnNavMesh()) SendAgentTo(target);
}

// Callers must have checked that the agent exists and is on the mesh.
void ShambletZombie::SendAgentTo(GameObject* goal) {
  agent->isStopped = false;
  agent->SetDestination(goal->transform()->position());
}

void ShambletZombie::StopAgent() {
  if (agent && agent->isOnNavMesh()) agent->isStopped = true;
}

void ShambletZombie::SetSpeed() {
  if (!agent) return;
  // The factors multiply, so a zero in one stops the zombie. A changed factor reaches the agent
  // only through this call.
  agent->speed = moveSpeed * moveMultipiller * frozenMultipiller * goopMultipiller * flagMultipiller * walkingMultipiller;
}

void ShambletZombie::Walking() {
  if (isGremletExploder) return;
  // Holds until the next ChooseTarget that finds a target within the run distance.
  walkingMultipiller = kWalkFactor;
  SetSpeed();
}

void ShambletZombie::Run() {
  walkingMultipiller = kRunFactor;
  SetSpeed();
}

// ---------------------------------------------------------------- facing

void ShambletZombie::FaceTowards(Vector3 point) {
  Vector3 dir = point - transform()->position();
  // Flattened so that a higher or lower point does not tilt the body.
  dir.y = 0.0f;
  if (dir.sqrMagnitude() < kMinFacingSqr) return;
  // A share of the remaining turn, not a fixed angle: at 60 frames per second and speed 8 it is
  // about 0.13 per frame, so the turn eases out.
  const float t = world().time().deltaTime * faceRotateSpeed;
  transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(dir), t));
}

void ShambletZombie::FaceMovement() {
  if (!agent || !agent->isOnNavMesh()) return;
  Vector3 v = agent->velocity();
  v.y = 0.0f;
  if (v.sqrMagnitude() < kMinMovingSqr) return;
  FaceTowards(transform()->position() + v);
}

// ---------------------------------------------------------------- taunt

void ShambletZombie::Taunt() {
  TauntOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { Taunt_Offline(); });
}

void ShambletZombie::Taunt_RPC() {
  Taunt_Offline();
}

void ShambletZombie::Taunt_Offline() { tauntRoutine_ = StartCoroutine(TauntAnim()); }

Routine ShambletZombie::TauntAnim() {
  auto alive = [this] { return !IsDying() && (!zombieHealth || zombieHealth->IsAlive()); };
  if (!isHaveAngryTaunt || !alive()) co_return;
  co_await WaitForSeconds(kTauntDelay);
  isCanMove = false;
  // isCanMove only halts this behaviour's frame; the agent would walk on along its path.
  StopAgent();
  SetAnimatorTrigger(animator, "AngryTaunt");
  // Still for as long as the taunt's clip, as the controller defines it.
  co_await WaitForSeconds(AnimatorStateLength(animator, kTauntState));
  isCanMove = true;
  if (alive()) {
    if (agent && agent->isOnNavMesh()) agent->isStopped = false;
    // Cleared after a completed taunt, so later calls end at the first check.
    isHaveAngryTaunt = false;
  }
}

// ---------------------------------------------------------------- master hand-over

void ShambletZombie::OnMasterSwitched() {
  if (RoleOf(world()) == NetRole::Master) StartRecovery();
  else SwitchOff();
}

void ShambletZombie::StartRecovery() {
  // Both this class's hook and ZombieActivator request recovery on a hand-over.
  if (isRecovering || IsDying()) return;
  recoverRoutine_ = StartCoroutine(RecoverZombie());
}

void ShambletZombie::ResetForRecovery() {
  isCanMoveFromFrozen = true;
  isHaveAngryTaunt = false;
  // A small zombie that has begun its blast stays put: it attacks once.
  isCanMove = !(gremletAttackScript && gremletAttackScript->isAttacking);
  // A stopped routine never reaches its own isCanMove = true, which is why the flag is set above.
  StopCoroutine(spawnRoutine_);
  StopCoroutine(tauntRoutine_);
  if (agent) {
    // Enabled first, because the mesh check and path calls below need a running agent.
    agent->SetEnabled(true);
    if (agent->isOnNavMesh()) {
      agent->ResetPath();
      agent->isStopped = false;
    } else {
      // Off the mesh there is no path to clear, so the agent is placed anew where the zombie
      // stands.
      agent->Warp(transform()->position());
    }
  }
  SetAnimatorTrigger(animator, "Reset");
  // Keeps Update from calling Initialize, which would play the spawn animation again.
  isInitialized = true;
  // The behaviour was off while this client mirrored the zombie; without it the
  // recovered zombie would walk but never attack.
  SetEnabled(true);
}

Routine ShambletZombie::RecoverZombie() {
  isRecovering = true;
  recoveryAttempts = 0;
  if (NetworkView* v = GetComponent<NetworkView>()) v->RequestOwnership();
  co_await WaitForSeconds(kRecoveryWait);
  // The zombie may have started dying during the wait; the flag must be cleared on this exit too.
  if (IsDying()) {
    isRecovering = false;
    co_return;
  }
  ResetForRecovery();
  while (recoveryAttempts < kRecoveryAttempts) {
    ++recoveryAttempts;
    // A client that is not master at this moment uses up the attempt without searching.
    if (!IsDying() && RoleOf(world()) == NetRole::Master) {
      ChooseTarget();
      // A target alone is not enough here: the agent must also be able to walk to it.
      if (target && agent && agent->isOnNavMesh()) break;
      if (recoveryAttempts >= kFirstForcedAttempt) {
        ForceFindAnyTarget();
        if (target) break;
      }
    }
    co_await WaitForSeconds(kRecoveryInterval);
  }
  if (!target && !IsDying() && RoleOf(world()) == NetRole::Master) ForceFindAnyTarget();
  // Counts as a fresh search, so Update keeps a recovered target for half a second before choosing
  // again.
  lastTargetSearchTime = world().time().time;
  isRecovering = false;
}

}  // namespace hw
