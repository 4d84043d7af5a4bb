/*
 * Takes a zombie from its first hit to its removal. A hit enters through ReceiveDamage and is
 * applied by TakeDamageOffline on the master, or locally when playing alone; the master then sends
 * the resulting health to the others. When health runs out, Die starts the death on each client,
 * and being eaten reaches the same DieTypeOfZombie through EatRoutine. BeginDeath raises
 * ZombieDied, then runs either the quick gremlet removal or the body death, whose DieAnim ends in
 * DestroyZombie. isAlive stops further damage once a death is decided, while isDying() stops a
 * second death on the same client.
 */
#include "game/zombies/ZombieHealth.h"

#include "net/client/Player.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/MasterSwitchHook.h"
#include "game/common/DamageRequest.h"
#include "game/common/MatchEvents.h"
#include "game/common/NetRole.h"
#include "game/presentation/TakeDamageTextScript.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieTargeting.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
constexpr float kDeathPoseSeconds = 4.6666f;
constexpr float kShrinkSeconds = 1.0f;
constexpr float kAfterShrinkSeconds = 0.33f;
constexpr float kEatSeconds = 0.08f;
constexpr float kEatDistance = 3.0f;
constexpr float kHatLifetime = 3.0f;
/// Seconds at the end of a death, and of a knocked-off hat, over which they fade away.
constexpr float kDissolveSeconds = 1.6f;
constexpr float kHatFadeSeconds = 0.8f;
constexpr float kHatHopSpeed = 3.5f;    ///< Metres a second the knocked-off hat is seen to leave at.
constexpr float kHatRestHeight = 0.2f;  ///< Its middle above the ground once it lies there.
constexpr float kMinThrowLength = 0.00001f;
const char* const kDeathSoundObject = "ShambletZombieSpawnManager";

float SmoothStep01(float t) { return 3.0f * t * t - 2.0f * t * t * t; }

// A vector no longer than kMinThrowLength has no usable direction and yields zero, so a hit point
// right on the headgear causes no division by zero.
Vector3 NormalizedOrZero(Vector3 v) {
  const float m = v.magnitude();
  return m > kMinThrowLength ? v / m : Vector3::zero();
}

// Walks the whole subtree, because layer and tag belong to each object and are not inherited from
// the parent.
void RetagHierarchy(GameObject* g, int layer, const std::string& tag) {
  g->SetLayer(layer);
  g->SetTag(tag);
  for (Transform* child : g->transform()->children()) RetagHierarchy(child->gameObject(), layer, tag);
}
}  // namespace

// Any kind other than pottedPlant falls through to the player's reward. Whether the zombie pays at
// all is decided earlier, by IsPayingZombie.
KillReward KillRewardFor(ZombieHealth::State lastHitBy) {
  if (lastHitBy == ZombieHealth::State::pottedPlant) return {10, "Potted Plant Vanquish"};
  return {5, "Vanquished Zombie"};
}

// With thresholds {60, 40, 20}, health 65 gives stage 2, 45 gives 1 and 25 gives 0. Below the last
// threshold the look stays as it was, so one hit from 45 down to 10 keeps stage 1.
int HatStageFor(float health, const std::array<float, 3>& thresholds, int current) {
  if (health >= thresholds[0]) return 2;
  if (health >= thresholds[1]) return 1;
  if (health >= thresholds[2]) return 0;
  return current;
}

// ---------------------------------------------------------------- lifecycle

void ZombieHealth::Awake() {
  RemoteOperations::ReceiveAll(view(), this);
  RegisterAnimationEvent("RagdollEvent", [this] { RagdollEvent(); });
}

// The base health is kept before the headgear is added, since the arm comes off at half of the
// base: with 50 base and 20 headgear the zombie starts at 70 and loses its arm at 25 or less.
void ZombieHealth::Start() {
  hpWithOutArmor_ = maxHealth;
  if (isHaveHat) maxHealth += hatObjectHealth[2];
  currentHealth = maxHealth;
  // Kinematic bodies leave the pose to the animator until RagdollEvent releases them.
  SetRagdollKinematic(rigidbodies, true, false);
}

NetworkView* ZombieHealth::view() const { return GetComponent<NetworkView>(); }

// ---------------------------------------------------------------- damage

void ZombieHealth::ReceiveDamage(const DamageHit& hit) {
  // The attacker's kind goes first, so a lethal hit is rewarded by who dealt it.
  SetState(static_cast<State>(hit.attacker));
  TakeDamage(hit.amount, hit.point, hit.dealerId);
  // The second request doubles the health lost but not the number shown: a shot of 10 takes 20
  // health and displays 10. If the first request already killed the zombie, TakeDamageOffline
  // drops the second.
  if (hit.source == DamageSource::Shot) TakeDamage(hit.amount, hit.point, hit.dealerId);
  if (hit.source != DamageSource::Melee) SetColorTextDamage(hit.textColor, hit.outlineColor, hit.amount);
}

void ZombieHealth::TakeDamage(float damage, Vector3 hitPoint, int damageDealerID) {
  TakeDamageOp::RunOrSend(
      world(), view(), [&] { TakeDamageOffline(damage, hitPoint, damageDealerID); }, damage, hitPoint, damageDealerID);
}

// The attacker's kind has to be set before the damage is applied, because a lethal hit starts the
// death inside TakeDamageOffline and the reward is read from currentState there.
void ZombieHealth::TakeDamageRPC(float damage, Vector3 hitPoint, int damageDealerID, const NetworkMessageInfo& info) {
  // Only the master applies hits; one that reaches a former master is dropped.
  if (RoleOf(world()) != NetRole::Master) return;
  if (!AcceptDamageRequest(world(), info, damageDealerID, damage, *view(), TakeDamageOp::name())) return;
  // Another client speaks only for its own hero's hits (the master speaks for
  // the potted plants'), so a hit it sends is a player's, whatever it claimed.
  if (info.Sender && !info.Sender->IsLocal()) SetState(State::playerPlant);
  TakeDamageOffline(damage, hitPoint, damageDealerID);
  // Sends the resulting health rather than the damage, so the other clients overwrite their value
  // instead of subtracting on their own and drifting apart.
  SyncHealthOp::Send(view(), currentHealth);
}

void ZombieHealth::SyncHealthRPC(float actualHealth) {
  if (!std::isfinite(actualHealth)) {
    log().Warning("SyncHealthRPC refused: health is not a number");
    return;
  }
  // Even a value of zero or less starts no death here; that arrives separately through Die_RPC.
  currentHealth = actualHealth;
}

void ZombieHealth::TakeDamageOffline(float damage, Vector3 hitPoint, int damageDealerID) {
  // Damage arrives from every client; a value that is not a finite, non-negative
  // number would heal the zombie or poison its health for everyone.
  if (!std::isfinite(damage) || damage < 0.0f) {
    log().Warning("TakeDamage refused: damage must be a finite number >= 0");
    return;
  }
  // isAlive is cleared as soon as Die decides the death, which may be before isDying_ is set by
  // the death itself, so both are tested.
  if (!isAlive || isDying_) return;
  // Full health marks the first hit, which taunts on a roll of 0. A hit of 0 damage leaves health
  // full, so the next one rolls again.
  if (currentHealth == maxHealth) {
    const int roll = world().random().Range(0, 4);
    log().Info(std::to_string(roll));
    if (roll == 0 && shambletZombie) shambletZombie->Taunt();
  }
  // Health may end below zero; it is not clamped. A zombie already at zero skips the subtraction
  // and the pain animation but still goes on to the death check below.
  if (currentHealth > 0.0f) {
    currentHealth -= damage;
    FireRandomTrigger(animator, painTriggers, world().random());
  }
  if (currentHealth <= hpWithOutArmor_ * 0.5f && isHaveThisArm) LoseArm();
  // Playing alone there is no network view to credit, so the dealer is replaced by
  // kNoDamageDealer.
  if (currentHealth <= 0.0f && isAlive) Die(RoleOf(world()) == NetRole::Alone ? kNoDamageDealer : damageDealerID);
  if (isHaveHat) ShowHatStage(HatStageFor(currentHealth, hatObjectHealth, hatStage_));
  // Comes after Die, so the holder may already be detached by the body death; LoseHat still needs
  // it for the throw direction.
  if (currentHealth <= 0.0f) LoseHat(hitPoint);
}

void ZombieHealth::ShowHatStage(int stage) {
  hatStage_ = stage;
  if (!hatObject) return;
  // Exactly the look at index `stage` is switched on and the others off; a stage without an entry
  // in hatStats leaves them all off.
  for (size_t i = 0; i < hatStats.size(); ++i) {
    if (hatStats[i]) hatStats[i]->SetActive(static_cast<int>(i) == stage);
  }
}

// ---------------------------------------------------------------- state

void ZombieHealth::SetState(State newState) {
  // Another client's hit reaches the master with its sender, which sets the kind.
  SetStateOp::RunFromMaster(world(), view(), [&] { SetState_Offline(newState); }, newState);
}

void ZombieHealth::SetState_RPC(State newState) { SetState_Offline(newState); }

void ZombieHealth::SetState_Offline(State newState) {
  // The value may come from a cast or from the network, so anything but the two known kinds is
  // ignored and the previous kind stays.
  if (newState != State::playerPlant && newState != State::pottedPlant) return;
  currentState = newState;
}

// ---------------------------------------------------------------- death

void ZombieHealth::Die(int damageDealerID) {
  // Cleared before the operation runs, so that a further hit on the master is refused even if the
  // death has not begun yet.
  isAlive = false;
  DieOp::RunFromMaster(world(), view(), [this] { DieTypeOfZombie(kNoDamageDealer); }, damageDealerID);
}

void ZombieHealth::Die_RPC(int damageDealerID) {
  isAlive = false;
  DieTypeOfZombie(damageDealerID);
}

bool ZombieHealth::IsPayingZombie() const {
  return isMinePottedPlantReward && !isMinePottedPlantReward->isMyNPC;
}

// Works out the reward before the death starts. A zombie that does not pay goes on with 0 coins
// and an empty notice, and its death is still raised in BeginDeath. The reward fields are written
// just when someone listens to OnZombieDied.
void ZombieHealth::DieTypeOfZombie(int damageDealerID) {
  if (isDying()) return;
  KillReward paid;
  if (IsPayingZombie()) {
    paid = KillRewardFor(currentState);
    RewardEvents& rewards = world().Local<RewardEvents>();
    if (!rewards.OnZombieDied.empty()) {
      coinsReward = paid.coins;
      killNotification = paid.notice;
      rewards.OnZombieDied.Invoke(coinsReward, killNotification, damageDealerID);
    }
  }
  BeginDeath(damageDealerID, paid.coins, paid.notice);
}

// Ends the zombie on this client without any reward; neither currentState nor IsPayingZombie is
// consulted for coins.
void ZombieHealth::DieOffline(int damageDealerID) { BeginDeath(damageDealerID, 0, ""); }

void ZombieHealth::BeginDeath(int damageDealerID, int coinsPaid, const std::string& notice) {
  if (isDying()) return;
  // Raised before anything else of the death, so that listeners (the wave's
  // count among them) hear every zombie once, also one that dies before its
  // first Start.
  NetworkView* v = view();
  // The kind is the network template's name, with the object's own name as fallback when there is
  // no view or the template name is empty.
  world().Local<MatchEvents>().ZombieDied.Invoke({.kind = v && !v->templateName().empty() ? v->templateName() : name(),
                                                  .coins = coinsPaid,
                                                  .notice = notice,
                                                  .dealerId = damageDealerID,
                                                  .viewId = v ? v->ViewID() : 0});
  if (isGremlet) RunGremletRemoval(damageDealerID);
  else RunBodyDeath(damageDealerID);
  SetEnabled(false);
}

void ZombieHealth::RunGremletRemoval(int damageDealerID) {
  // The blast and a lethal hit can both end the small zombie on one client; it
  // leaves the wave's count once.
  isRemoved_ = true;
  isAlive = false;
  if (shambletZombie) shambletZombie->isDead = true;
  const NetRole role = RoleOf(world());
  bool heardByKiller = role == NetRole::Alone;
  if (!heardByKiller) {
    // A dealer id below zero stands for nobody, so no view is looked up and the sound stays off in
    // a room.
    auto* relay = world().TryLocal<RelayClient>();
    NetworkView* dealer = relay && damageDealerID >= 0 ? relay->GetView(damageDealerID) : nullptr;
    heardByKiller = dealer && dealer->IsMine();
  }
  if (currentState == State::playerPlant && heardByKiller) PlayDeathSound();
  DestroyZombie();
}

void ZombieHealth::RunBodyDeath(int damageDealerID) {
  isDying_ = true;
  const NetRole role = RoleOf(world());
  NetworkView* v = view();
  if (role != NetRole::Alone && v) {
    // Network updates are switched off before the pose starts, so they cannot pull the dying body
    // about. The view itself stays, because DestroyZombie needs its id.
    v->Synchronization = ViewSynchronization::Off;
    for (NetworkObservable* o : v->Observables()) {
      if (auto* c = dynamic_cast<Component*>(o)) c->SetEnabled(false);
    }
  }
  isAlive = false;
  if (isHaveArmourObject && armourObject) {
    if (!destroyArmourParticles.empty() && world().HasTemplate(destroyArmourParticles)) {
      world().Instantiate(destroyArmourParticles, armourObject->transform()->position(),
                          armourObject->transform()->rotation());
    }
    world().Destroy(armourObject.get());
  }
  // Detached before the retagging and fading below, which work on the zombie's hierarchy, so the
  // headgear is left out of both. By the rule in ZombieHead.h, a part without a parent is removed
  // three seconds later.
  if (hatPosition) hatPosition->SetParent(nullptr, true);
  if (isHaveFlag) LoseFlag();
  bool killerHere = false;
  if (role != NetRole::Alone) {
    auto* relay = world().TryLocal<RelayClient>();
    NetworkView* dealer = relay && damageDealerID >= 0 ? relay->GetView(damageDealerID) : nullptr;
    killerHere = dealer && dealer->IsMine();
  }
  // In a room a potted plant's kill is heard on each client, a player's just where the dealer's
  // view is owned.
  if (currentState == State::pottedPlant || killerHere) PlayDeathSound();
  StopBody();
  // Without its tag the corpse no longer turns up in searches for zombies by tag.
  RetagHierarchy(gameObject(), Layers::DeadZombie, ZombieTags::Untagged);
  // The body dissolves as it shrinks away rather than blinking out.
  FadeOutLook(gameObject(), kDeathPoseSeconds + kShrinkSeconds, kDissolveSeconds);
  StartCoroutine(DieAnim());
  if (isHaveHead && canSpawnHead) LoseHead();
}

// Both the behaviour and the navigation agent are stopped, as either could keep moving the body
// during the death pose.
void ZombieHealth::StopBody() {
  if (shambletZombie) {
    shambletZombie->isDead = true;
    shambletZombie->SetEnabled(false);
  }
  if (auto* agent = GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
}

// Played on the manager object rather than the zombie, so the sound does not depend on a zombie
// that may be destroyed right away. Without the manager there is no sound.
void ZombieHealth::PlayDeathSound() {
  if (GameObject* manager = world().Find(kDeathSoundObject)) PlayAudioOn(manager);
}

// Pose, freeze, shrink and removal in turn, about 6 seconds in all (4.6666 + 1 + 0.33). The pose
// is drawn from this client's own random numbers, so clients may show different ones.
Routine ZombieHealth::DieAnim() {
  if (!deathAnims.empty()) SetAnimatorBool(animator, deathAnims[world().random().Index(static_cast<int>(deathAnims.size()))], true);
  co_await WaitForSeconds(kDeathPoseSeconds);
  SetRagdollKinematic(rigidbodies, true, true);
  SetCollidersEnabled(colliders, false);
  const Vector3 startScale = hipsForDieScale ? hipsForDieScale->localScale() : Vector3::one();
  float elapsed = 0.0f;
  while (elapsed < kShrinkSeconds) {
    // Elapsed seconds serve directly as the 0..1 progress because kShrinkSeconds is 1; another
    // duration would need a division here.
    const float t = Mathf::Clamp01(elapsed);
    if (hipsForDieScale) hipsForDieScale->SetLocalScale(startScale * (1.0f - SmoothStep01(t)));
    co_await NextFrame();
    elapsed += world().time().deltaTime;
  }
  // The last pass of the loop runs at less than full progress, so the scale is set to exactly zero
  // afterwards.
  if (hipsForDieScale) hipsForDieScale->SetLocalScale(Vector3::zero());
  co_await WaitForSeconds(kAfterShrinkSeconds);
  DestroyZombie();
}

// Constructor and destructor are defined here because the header merely declares MasterSwitchHook,
// and the unique_ptr needs the complete type to delete it.
ZombieHealth::ZombieHealth() = default;
ZombieHealth::~ZombieHealth() = default;

// Without a room, or without a valid view id, the object is destroyed locally. The master destroys
// it through the relay; any other client keeps its finished zombie and waits.
void ZombieHealth::DestroyZombie() {
  NetworkView* v = view();
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone || !v || !v->ViewID()) {
    world().Destroy(gameObject());
    return;
  }
  if (role == NetRole::Master) {
    world().Local<RelayClient>().Destroy(gameObject());
    return;
  }
  // Nobody else would destroy it then, and the room would hand the zombie, alive, to everyone who joins later.
  if (!destroyAsMaster_) {
    // Created once however often this is called. The zombie owns the hook, so the captured `this`
    // is not left behind in it when the zombie goes.
    destroyAsMaster_ = std::make_unique<MasterSwitchHook>(world(), [this] {
      if (RoleOf(world()) == NetRole::Master) DestroyZombie();
    });
  }
}

// ---------------------------------------------------------------- loose parts

void ZombieHealth::ThrowLoosePart(const std::string& templateName, Transform* spawnPos, float upward) {
  // The random numbers are drawn before the checks, so a missing template or spawn point uses up
  // as many as a real throw.
  Random& r = world().random();
  const Vector3 push(r.Range(-2.0f, 2.0f), upward, r.Range(-2.0f, 2.0f));
  const Vector3 spin = r.insideUnitSphere() * 5.0f;
  if (templateName.empty() || !spawnPos || !world().HasTemplate(templateName)) return;
  GameObject* part = world().Instantiate(templateName, spawnPos->position(), spawnPos->rotation());
  ThrowBody(part, push, spin);
}

// Runs when health falls to half the base or below. isHaveThisArm is cleared at the end, so later
// hits do not throw a second arm; a zombie with isHaveArm off returns at once.
void ZombieHealth::LoseArm() {
  if (!isHaveArm) return;
  SetColliderEnabled(armPosColider, false);
  ThrowLoosePart(armPrefab, armSpawnPos, 3.8f);
  if (armObj) armObj->transform()->SetLocalScale(Vector3::zero());
  isHaveThisArm = false;
}

void ZombieHealth::LoseHead() {
  SetColliderEnabled(headPosColider, false);
  ThrowLoosePart(headPrefab, headSpawnPos, 5.5f);
  if (headObj) headObj->SetActive(false);
}

void ZombieHealth::LoseFlag() {
  ThrowLoosePart(flagObjectPrefab, flagObjectSpawnPos, 3.8f);
  if (flagObjectPos) flagObjectPos->SetLocalScale(Vector3::zero());
}

void ZombieHealth::LoseHat(Vector3 hitPoint) {
  if (!hatRigid) return;
  // Must come before the throw, since a kinematic body does not respond to forces.
  SetKinematic(hatRigid, false);
  Random& r = world().random();
  Vector3 dir;
  if (hatPosition) {
    hatPosition->SetParent(nullptr, true);
    // Points from the hit towards the headgear, so it flies away from the blow. With direction (1,
    // 0, 0), the default lift of 0.5 and no spread, normalizing gives about (0.89, 0.45, 0), and a
    // force of 8 makes it (7.16, 3.58, 0).
    dir = NormalizedOrZero(hatPosition->position() - hitPoint);
  }
  dir.x += r.Range(-randomSpread, randomSpread);
  dir.z += r.Range(-randomSpread, randomSpread);
  dir.y += upwardForceRatio + r.Range(0.0f, randomSpread);
  dir = NormalizedOrZero(dir);
  const Vector3 spin(r.Range(-10.0f, 10.0f), r.Range(-10.0f, 10.0f), r.Range(-10.0f, 10.0f));
  ThrowBody(hatRigid.get(), dir * hatForce, spin);
  // Dropping the reference makes any later call return at the top, so the headgear is thrown once.
  hatRigid.reset();
  if (hatObject) {
    // Shown hopping off and tumbling to the zombie's feet: the body thrown
    // above is not moved by the physics steps once it leaves the zombie.
    TumbleLook(hatObject.get(), dir * kHatHopSpeed, transform()->position().y + kHatRestHeight);
    // With 3 seconds of life and a fade of 0.8, the headgear starts to vanish 2.2 seconds after it
    // was knocked off.
    FadeOutLook(hatObject.get(), kHatLifetime, kHatFadeSeconds);
    world().Destroy(hatObject.get(), kHatLifetime);
  }
}

// ---------------------------------------------------------------- ragdoll

void ZombieHealth::RagdollEvent() {
  // The bodies are handed to physics and the animator is switched off, as it would otherwise keep
  // overwriting the bones.
  SetRagdollKinematic(rigidbodies, false, true);
  SetAnimatorEnabled(animator, false);
}

Routine ZombieHealth::EnableRagdoll() {
  co_await WaitForEndOfFrame();
  RagdollEvent();
  SetCollidersEnabled(colliders, true);
}

// ---------------------------------------------------------------- being eaten

void ZombieHealth::StartBeingEaten(Transform* gulpetTransform, int damageDealerID) {
  if (!gulpetTransform) return;
  // Clients cannot share a Transform pointer, so the hero is sent as its view id, or 0 when it has
  // no view.
  auto* heroView = gulpetTransform->gameObject()->GetComponentInParent<NetworkView>();
  const int heroViewId = heroView ? heroView->ViewID() : 0;
  StartBeingEatenOp::RunFromMaster(
      world(), view(),
      [&] {
        RecordDevour(heroViewId);
        StartBeingEaten_Offline(gulpetTransform, damageDealerID);
      },
      heroViewId, damageDealerID);
}

void ZombieHealth::StartBeingEaten_RPC(int gulpetViewID, int damageDealerID) {
  RecordDevour(gulpetViewID);
  auto* relay = world().TryLocal<RelayClient>();
  NetworkView* hero = relay ? relay->GetView(gulpetViewID) : nullptr;
  // Without the hero on this client the zombie is still eaten, where it stands,
  // so every client counts the same death.
  Transform* place = hero ? hero->transform() : nullptr;
  if (place) StartBeingEaten_Offline(place, damageDealerID);
  else StartCoroutine(EatRoutine(transform()->position(), transform()->rotation(), damageDealerID));
}

void ZombieHealth::StartBeingEaten_Offline(Transform* gulpetTransform, int damageDealerID) {
  if (!gulpetTransform) return;
  // The zombie is pulled to 3 units in front of the hero and turned to the hero's own rotation.
  StartCoroutine(EatRoutine(gulpetTransform->position() + gulpetTransform->forward() * kEatDistance,
                            gulpetTransform->rotation(), damageDealerID));
}

Routine ZombieHealth::EatRoutine(Vector3 targetPosition, Quaternion targetRotation, int damageDealerID) {
  const Vector3 startPosition = transform()->position();
  const Quaternion startRotation = transform()->rotation();
  float elapsed = 0.0f;
  while (elapsed < kEatSeconds) {
    // Progress over 0.08 seconds: 0.02 elapsed gives 0.25. A single long frame can end the loop
    // after one pass, which is why the target position is set again below.
    const float t = Mathf::Clamp01(elapsed / kEatSeconds);
    transform()->SetPosition(Vector3::Lerp(startPosition, targetPosition, t));
    transform()->SetRotation(Quaternion::Lerp(startRotation, targetRotation, t));
    co_await NextFrame();
    elapsed += world().time().deltaTime;
  }
  transform()->SetPosition(targetPosition);
  if (shambletZombie) SetAnimatorBool(shambletZombie->animator, "GetEaten", true);
  co_await NextFrame();
  // Called directly instead of through Die, because the operation that began the swallow already
  // runs on each client. If a hit killed the zombie meanwhile, the isDying() check there drops
  // this second death.
  DieTypeOfZombie(damageDealerID);
}

void ZombieHealth::RecordDevour(int gulpetViewID) {
  const NetworkView* v = view();
  world().Local<MatchTrace>().Record("devour", {{"hero", gulpetViewID}, {"zombie", v ? v->ViewID() : 0}});
}

void ZombieHealth::PlayDefendAnimation() { SetAnimatorTrigger(animator, "DefendAttack"); }

// ---------------------------------------------------------------- damage numbers, shields

void ZombieHealth::SetColorTextDamage(Color color, Color outlineColor, float damage) {
  // In a room only the master, which owns the zombie, shows it.
  ShowDamageNumber(*this, takeDamageTextScript, color, outlineColor, damage);
}

void ZombieHealth::RPCNewsPaperLost() {
  for (ScreenDoorScript* shield : GetComponentsInChildren<ScreenDoorScript>(true)) {
    // Other shields of the same script stay whole; just those marked as a newspaper break.
    if (shield->isNewspaper) shield->BreakLocally();
  }
}

}  // namespace hw
