/*
 * Turns the World's match facts into two events without arguments: Awake subscribes, its lambdas
 * filter by kind and dealer, and OnDestroy takes the subscriptions back.
 */
#include "game/progression/GameEvents.h"

#include "engine/core/World.h"
#include "game/common/MatchEvents.h"
#include "game/progression/DeedIsMine.h"

namespace hw {

GameEvents* GameEvents::Instance(const World& world) { return world.Instance<GameEvents>(); }

void GameEvents::Awake() {
  world().SetInstance<GameEvents>(this);
  MatchEvents& facts = world().Local<MatchEvents>();
  plantedSubscription_ = facts.Planted.Add([this](const MatchFact& f) {
    if (f.kind != kGardenKind && DeedIsMine(world(), f.dealerId)) GrowAPlant();
  });
  diedSubscription_ = facts.ZombieDied.Add([this](const MatchFact& f) {
    if (DeedIsMine(world(), f.dealerId)) ZombieKilled();
  });
  subscribed_ = true;
}

// Both lambdas capture this, so they must leave MatchEvents before the component is gone; the flag
// makes this a no-op when Awake never subscribed.
void GameEvents::OnDestroy() {
  if (!subscribed_) return;
  MatchEvents& facts = world().Local<MatchEvents>();
  facts.Planted.Remove(plantedSubscription_);
  facts.ZombieDied.Remove(diedSubscription_);
  subscribed_ = false;
}

void GameEvents::ZombieKilled() {
  if (OnZombieKilled.count() > 0) OnZombieKilled.Invoke();
}

void GameEvents::GrowAPlant() {
  if (OnGrowAPlant.count() > 0) OnGrowAPlant.Invoke();
}

}  // namespace hw
