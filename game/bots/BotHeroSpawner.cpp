/*
 * Keeps a bot supplied with one hero, polled through Update. While a hero lives, Update just hands
 * it back; once it is gone, a timer or a pending LeadBack, together with the relay's state,
 * decides when Spawn runs. The count of heroes made also picks the spawn point.
 */
#include "game/bots/BotHeroSpawner.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

GameObject* BotHeroSpawner::Update(bool onItsOwn) {
  if (hero_) {
    leadBack_ = false;
    return hero_.get();
  }
  const double now = world_.time().timeAsDouble;
  // Set only on the first call after a loss, so the wait is measured from that moment and not
  // restarted every frame.
  if (hadHero_) {
    hadHero_ = false;
    goneAt_ = now;
  }
  const bool waited = spawned_ == 0 || (onItsOwn && now - goneAt_ >= respawnDelay);
  // A LeadBack request survives a refusal by MaySpawn; it is used up only when Spawn is really
  // tried.
  if ((!leadBack_ && !waited) || !MaySpawn()) return nullptr;
  leadBack_ = false;
  return Spawn();
}

bool BotHeroSpawner::MaySpawn() const {
  if (!world_.HasTemplate(heroTemplate)) return false;
  // A player in the middle of joining a room waits until it is in.
  const RelayClient* relay = world_.TryLocal<RelayClient>();
  return !relay || relay->InRoom() || !relay->IsConnected();
}

Vector3 BotHeroSpawner::NextSpawnPoint() const {
  if (spawnPoints.empty()) return {};
  const size_t n = spawnPoints.size();
  const size_t first = static_cast<size_t>(firstSpawnPoint < 0 ? 0 : firstSpawnPoint);
  // With three points, firstSpawnPoint 2 and two heroes made so far, (2 + 2) % 3 gives point 1.
  return spawnPoints[(first + static_cast<size_t>(spawned_)) % n];
}

GameObject* BotHeroSpawner::Spawn() {
  const Vector3 at = NextSpawnPoint();
  GameObject* made = nullptr;
  if (IsAlone(world_)) made = world_.Instantiate(heroTemplate, at, Quaternion::identity());
  else made = world_.Local<RelayClient>().Instantiate(heroTemplate, at, Quaternion::identity());
  if (!made) {
    world_.log().Error("Bot: the hero \"" + heroTemplate + "\" could not be created");
    return nullptr;
  }
  hero_ = made;
  hadHero_ = true;
  ++spawned_;
  // The trace's client number says whose player it is.
  const NetworkView* view = made->GetComponent<NetworkView>();
  world_.Local<MatchTrace>().Record("hero_spawn", {{"view", view ? view->ViewID() : 0}});
  return made;
}

}  // namespace hw
