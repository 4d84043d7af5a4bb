/*
 * Throws a hero's mine and keeps count of the charges it costs. Alone, a throw runs straight
 * through: find a landing, make the mine, start its flight, spend a charge. In a room the owner
 * spends the charge first and sends a request; the master checks it, makes the mine, and answers
 * with one message that starts the flight and another that sets the count. The charges inside
 * `ui_` are the real state, and `currentSpudrikCount` and `cooldownTimer` are copies refreshed
 * from them.
 */
#include "game/heroes/abilities/SpudrikSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/math/Finite.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/HeroAbilityNet.h"
#include "game/heroes/abilities/Spudrik.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
// The ground ray starts 2 above the hero's position and runs 5 down, so it finds ground from 2
// above that position to 3 below it.
constexpr float kProbeHeight = 2.0f;
constexpr float kProbeLength = 5.0f;

}  // namespace

// ---------------------------------------------------------------- lifecycle

void SpudrikSpawner::Awake() {
  if (NetworkView* v = HeroViewOf(*this)) {
    SpawnSpudrikOp::Receive<&SpudrikSpawner::SpawnSpudrik_RPC>(*v, this);
    AnimateFlightOp::Receive<&SpudrikSpawner::AnimateFlight_RPC>(*v, this);
    SyncSpudrikCountOp::Receive<&SpudrikSpawner::SyncSpudrikCount_RPC>(*v, this);
  }
  // Copies of other players' heroes never start, yet the master counts their charges.
  ui_.charges.max = std::max(1, maxSpudrikCount);
  ui_.charges.duration = cooldownDuration;
  ui_.charges.Fill();
  currentSpudrikCount = ui_.charges.current;
}

// The button's callback holds a Ref and tests it, so a press after the spawner is gone does
// nothing.
void SpudrikSpawner::Start() {
  Ref<SpudrikSpawner> self(this);
  ui_.Start(spawnButton, spudrikCountText, cooldownImage, maxSpudrikCount, cooldownDuration, [self] {
    if (self) self->TrySpawnSpudrik();
  });
  currentSpudrikCount = ui_.charges.current;
  cooldownTimer = 0.0f;
}

void SpudrikSpawner::Update() {
  ui_.Tick(world().time().deltaTime);
  currentSpudrikCount = ui_.charges.current;
  cooldownTimer = ui_.charges.timer;
  if (DesktopKeyDown(*this, desktopKey)) TrySpawnSpudrik();
}

// ---------------------------------------------------------------- placement

std::optional<SpudrikSpawner::Landing> SpudrikSpawner::FindLanding() const {
  // Dropping the look's height and normalizing keeps the throw equally long whatever the pitch:
  // (0, -0.8, 0.6) becomes (0, 0, 1). A look straight up or down leaves no heading, so there is no
  // landing.
  const Vector3 look = playerCamera ? playerCamera->transform()->forward() : transform()->forward();
  Vector3 f{look.x, 0.0f, look.z};
  if (f.magnitude() < 1e-5f) return std::nullopt;
  f = f.normalized();
  const Vector3 origin = transform()->position() + f * spawnDistanceForward + Vector3::up() * kProbeHeight;
  RaycastHit hit;
  if (!Physics::Raycast(world(), origin, Vector3::down(), hit, kProbeLength, groundLayerMask)) return std::nullopt;
  if (Vector3::Angle(hit.normal, Vector3::up()) > maxSlopeAngle) return std::nullopt;
  // The ground the mine will lie on is no obstacle, even where it shares a layer with the obstacles.
  const Vector3 boxCentre = hit.point + Vector3::up() * boxHalfExtents.y;
  // The box is raised by its half height so that it stands on the hit point instead of sinking
  // into the ground.
  for (Collider* c : Physics::OverlapBox(world(), boxCentre, boxHalfExtents, Quaternion::identity(), obstacleLayerMask)) {
    if (c != hit.collider) return std::nullopt;
  }
  // The mine faces along the slope with the ground's normal as its up; the flat heading stands in
  // if the projection vanishes.
  const Vector3 along = Vector3::ProjectOnPlane(f, hit.normal);
  return Landing{hit.point, Quaternion::LookRotation(along.magnitude() > 1e-5f ? along.normalized() : f, hit.normal)};
}

// ---------------------------------------------------------------- throwing

void SpudrikSpawner::TrySpawnSpudrik() {
  if (!RunsOwnerSide(*this) || ui_.charges.empty()) return;
  const std::optional<Landing> at = FindLanding();
  if (!at) return;
  NetworkView* v = HeroViewOf(*this);
  // A hero whose view is missing or has no id yet cannot send a request, so it throws as if alone.
  if (RoleOf(world()) == NetRole::Alone || !v || !v->ViewID()) {
    SpawnLocally(*at);
    return;
  }
  // Spent here at once, so the button cannot throw more than the charges
  // while the request is on its way; the master's answer sets the count.
  ui_.Spend();
  currentSpudrikCount = ui_.charges.current;
  // Animation and sound are left to SpawnSpudrik_RPC, which plays them on each client it reaches.
  SpawnSpudrikOp::Send(*v, indexForSpawn, at->position, at->rotation);
}

void SpudrikSpawner::SpawnLocally(const Landing& at) {
  PlayThrow();
  // The mine is made before the charge is spent, so a missing hand or template costs nothing here.
  GameObject* mine = CreateMine(indexForSpawn, false);
  if (!mine) return;
  if (auto* m = mine->GetComponent<Spudrik>()) m->Fly(at.position, at.rotation, flightDuration, arcHeight);
  ui_.Spend();
  currentSpudrikCount = ui_.charges.current;
  RecordUse();
}

void SpudrikSpawner::PlayThrow() {
  if (animator) animator->SetTrigger("SpawnObj");
  if (audioSource && deployAudioBulwix) audioSource->PlayOneShot(deployAudioBulwix);
}

GameObject* SpudrikSpawner::CreateMine(int index, bool asRoomObject) {
  if (!spawnPos) {
    log().Error("SpudrikSpawner: поле spawnPos не назначено");
    return nullptr;
  }
  // The index may come from another client, so its range is tested before it is used to look up a
  // name.
  if (index < 0 || index >= static_cast<int>(spudrikPrefab.size()) || spudrikPrefab[static_cast<size_t>(index)].empty() ||
      !world().HasTemplate(spudrikPrefab[static_cast<size_t>(index)])) {
    log().Error("SpudrikSpawner: нет шаблона мины с индексом " + std::to_string(index));
    return nullptr;
  }
  const std::string& name = spudrikPrefab[static_cast<size_t>(index)];
  const Vector3 from = spawnPos->position();
  const Quaternion rotation = spawnPos->rotation();
  if (!asRoomObject) return world().Instantiate(name, from, rotation);
  GameObject* mine = world().Local<RelayClient>().InstantiateRoomObject(name, from, rotation);
  // The master needs the mine's view id to announce the flight, so a mine without a NetworkView
  // counts as a failure.
  if (mine && !mine->GetComponent<NetworkView>()) {
    log().Error("SpudrikSpawner: у шаблона " + name + " нет NetworkView");
    return nullptr;
  }
  return mine;
}

// The throw is shown on every receiving client before the master has decided; past the role check
// only the master goes on.
void SpudrikSpawner::SpawnSpudrik_RPC(int index, Vector3 targetPosition, Quaternion targetRotation) {
  PlayThrow();
  NetworkView* v = HeroViewOf(*this);
  if (RoleOf(world()) != NetRole::Master || !v) return;
  // The finite checks must come before MasterAccepts: a distance that is not a number compares
  // false with the limit and would pass the reach test.
  if (!Finite(targetPosition) || !Finite(targetRotation) || !MasterAccepts(index, targetPosition)) {
    SyncSpudrikCountOp::Send(*v, ui_.charges.current, false);
    return;
  }
  GameObject* mine = CreateMine(index, true);
  if (!mine) return;
  // The view id lets each client find its own copy of the mine. The rotation is normalized because
  // being finite does not make it a unit quaternion.
  AnimateFlightOp::Send(*v, mine->GetComponent<NetworkView>()->ViewID(), targetPosition, Quaternion::Normalize(targetRotation));
  SyncSpudrikCountOp::Send(*v, ui_.charges.current, true);
}

// The caller must have checked that the hero has a view. The charge is spent last, so a wrong
// index or a spot out of reach costs none.
bool SpudrikSpawner::MasterAccepts(int index, Vector3 targetPosition) {
  // The owner's own copy has spent its charge already; any other copy counts here.
  const bool countsHere = !HeroViewOf(*this)->IsMine();
  if (countsHere) CatchUpMasterCopy();
  if (index < 0 || index >= static_cast<int>(spudrikPrefab.size())) return false;
  // With the default tunables a landing lies at most about 3.6 away (2 ahead, 3 down), so a limit
  // of 6 leaves room for the hero's position differing between owner and master.
  if (Vector3::Distance(targetPosition, transform()->position()) > maxLandingReach) {
    log().Warning("SpawnSpudrik_RPC refused: the landing spot is out of the hero's reach");
    return false;
  }
  if (countsHere) {
    if (!ui_.charges.Spend()) {
      log().Warning("SpawnSpudrik_RPC refused: the hero has no mine charge left");
      return false;
    }
  }
  currentSpudrikCount = ui_.charges.current;
  return true;
}

// The grace runs the charges slightly past the master's present, so a charge due within that time
// already counts for the request.
void SpudrikSpawner::CatchUpMasterCopy() {
  // A copy of another player's hero does not update; its charges are run up
  // to now whenever a request comes.
  ui_.RunChargesUpTo(world().time().timeAsDouble + kRequestTravelGrace);
}

// Duration and arc are not sent; each client takes them from its own copy of this spawner. A
// client that does not know the mine's view skips the flight.
void SpudrikSpawner::AnimateFlight_RPC(int viewID, Vector3 targetPosition, Quaternion targetRotation) {
  auto* relay = world().TryLocal<RelayClient>();
  NetworkView* mineView = relay ? relay->GetView(viewID) : nullptr;
  if (!mineView) return;
  if (auto* m = mineView->GetComponent<Spudrik>()) m->Fly(targetPosition, targetRotation, flightDuration, arcHeight);
}

// The master's count replaces the local one, which also corrects an owner that spent a charge for
// a refused request. Only a real throw is recorded.
void SpudrikSpawner::SyncSpudrikCount_RPC(int count, bool thrown) {
  ui_.SetCount(count);
  currentSpudrikCount = ui_.charges.current;
  if (thrown) RecordUse();
}

void SpudrikSpawner::RecordUse() {
  const NetworkView* v = HeroViewOf(*this);
  world().Local<MatchTrace>().Record("ability", {{"view", v ? v->ViewID() : 0},
                                                 {"ability", "mine"},
                                                 {"charges", ui_.charges.current}});
}

}  // namespace hw
