/*
 * Places walls from a limited stock, by button or key. Alone, SpawnBulwixs creates the wall and
 * AfterPlacing lowers the count at once. In a room the owner only sends a request: SpawnWall_RPC
 * on the master checks its own count, creates the wall and sends the new count back, and
 * SyncBulwixsCount_RPC brings the other copies into line. Both routes share CreateWall and
 * StartDrop, so a wall falls the same way in either.
 */
#include "game/heroes/abilities/BulwixsSpawner.h"

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/BulwixDrop.h"
#include "game/heroes/abilities/HeroAbilityNet.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

void BulwixsSpawner::Awake() {
  if (NetworkView* v = HeroViewOf(*this)) {
    SpawnWallOp::Receive<&BulwixsSpawner::SpawnWall_RPC>(*v, this);
    SyncBulwixsCountOp::Receive<&BulwixsSpawner::SyncBulwixsCount_RPC>(*v, this);
  }
}

void BulwixsSpawner::Start() {
  Ref<BulwixsSpawner> self(this);
  // The listener holds a Ref and tests it at press time, since the button may outlive this
  // component.
  ui_.Start(spawnButton, bulwixsCountText, nullptr, bulwixsCount, 0.0f, [self] {
    if (self) self->SpawnBulwixs();
  });
  // Start fills the stock to a maximum of at least 1, so a hero with 0 walls would otherwise show
  // a usable button. The cooldown of 0 means that no wall comes back with time.
  ui_.SetCount(bulwixsCount);
}

void BulwixsSpawner::Update() {
  if (DesktopKeyDown(*this, desktopKey)) SpawnBulwixs();
}

Vector3 BulwixsSpawner::SpawnPosition() const {
  const Transform* eye = camera ? camera->transform() : transform();
  Vector3 f = eye->forward();
  f.y = 0.0f;
  // Looking straight up or down leaves almost nothing of the flattened direction to normalize, so
  // the hero's own forward is used. An eye at x 10, z 4 that looks along +z gives x 10, z 7.5.
  f = f.magnitude() > 1e-5f ? f.normalized() : transform()->forward();
  const float height = spawnPos ? spawnPos->position().y : transform()->position().y;
  return {eye->position().x + kSpawnAhead * f.x, height, eye->position().z + kSpawnAhead * f.z};
}

void BulwixsSpawner::SpawnBulwixs() {
  if (!RunsOwnerSide(*this)) return;
  NetworkView* v = HeroViewOf(*this);
  if (RoleOf(world()) != NetRole::Alone && v && v->ViewID()) {
    // The master decides; a request with no wall left is not worth sending.
    if (bulwixsCount > 0) SpawnWallOp::Send(*v);
    return;
  }
  if (bulwixsCount <= 0) return;
  if (!CreateWall(false)) return;
  AfterPlacing();
}

void BulwixsSpawner::SpawnWall_RPC() {
  NetworkView* v = HeroViewOf(*this);
  if (RoleOf(world()) != NetRole::Master || !v) return;
  if (bulwixsCount <= 0) {
    log().Warning("SpawnWall_RPC refused: the hero has no wall left");
    // The refusal also returns the master's count, which corrects an owner whose counter still
    // shows walls.
    SyncBulwixsCountOp::Send(*v, bulwixsCount);
    return;
  }
  // A wall that could not be created costs nothing: the count goes down only after this point.
  if (!CreateWall(true)) return;
  AfterPlacing();
  SyncBulwixsCountOp::Send(*v, bulwixsCount);
}

void BulwixsSpawner::SyncBulwixsCount_RPC(int count) {
  // A copy that has already lowered its count in AfterPlacing receives an equal number and records
  // no second use; one that holds 3 and receives 2 records the placement.
  const bool placed = count < bulwixsCount;
  bulwixsCount = std::max(0, count);
  ui_.SetCount(bulwixsCount);
  if (placed) RecordUse();
}

GameObject* BulwixsSpawner::CreateWall(bool asRoomObject) {
  if (bulwixPrefab.empty() || !world().HasTemplate(bulwixPrefab)) {
    log().Error("BulwixsSpawner: нет шаблона стены " + bulwixPrefab);
    return nullptr;
  }
  const Quaternion rotation = spawnPos ? spawnPos->rotation() : transform()->rotation();
  GameObject* wall = asRoomObject
      ? world().Local<RelayClient>().InstantiateRoomObject(bulwixPrefab, SpawnPosition(), rotation)
      : world().Instantiate(bulwixPrefab, SpawnPosition(), rotation);
  if (wall) StartDrop(*wall);
  return wall;
}

void BulwixsSpawner::StartDrop(GameObject& wall) {
  auto* drop = wall.GetComponent<BulwixDrop>();
  if (!drop) drop = wall.AddComponent<BulwixDrop>();
  drop->fallSpeed = fallSpeed;
  drop->headingDegrees = (spawnPos ? spawnPos->rotation() : transform()->rotation()).eulerAngles().y;
  // Stops BulwixDrop::Start from replacing this heading with the wall's current rotation. The two
  // lines after it restart a drop that has already landed, since landing disables the component.
  drop->hasHeading = true;
  drop->landed = false;
  drop->SetEnabled(true);
}

void BulwixsSpawner::AfterPlacing() {
  if (bulwixsCount <= 0) return;
  if (audioSource && deployAudioBulwix) audioSource->PlayOneShot(deployAudioBulwix);
  bulwixsCount -= 1;
  ui_.SetCount(bulwixsCount);
  RecordUse();
}

void BulwixsSpawner::RecordUse() {
  const NetworkView* v = HeroViewOf(*this);
  world().Local<MatchTrace>().Record("ability", {{"view", v ? v->ViewID() : 0},
                                                 {"ability", abilityName},
                                                 {"charges", bulwixsCount}});
}

}  // namespace hw
