/*
 * Fills the base class's hint list with conditions that read the live match: the own hero's
 * planter, the garden, the wave state and the interface objects. Awake builds the list, so it is
 * there when the base Start loads the done flags; after that the base Update calls the conditions.
 * The first kill is the exception to this polling: an event listener records it.
 */
#include "game/hud/GardenFirstHints.h"

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/MatchEvents.h"
#include "game/garden/GardenHPUI.h"
#include "game/garden/PlantAGarden.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/garden/SpawnGarden.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/progression/DeedIsMine.h"

namespace hw {

namespace {

bool InSight(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }

}  // namespace

PlantAGarden* GardenFirstHints::OwnPlanter() const {
  const int frame = world().time().frameCount;
  // A search that finds nothing is remembered for the frame too, so the hints share one search
  // even while there is no own hero.
  if (frame != planterFrame_) {
    planterFrame_ = frame;
    planter_ = nullptr;
    for (PlantAGarden* p : world().FindObjectsOfType<PlantAGarden>(true)) {
      if (!planter_ && p->isOwnHero()) planter_ = p;
    }
  }
  return planter_.get();
}

bool GardenFirstHints::GardenPlanted() const { return world().FindObjectOfType<SpawnGarden>(true) != nullptr; }

void GardenFirstHints::Awake() {
  killListener_ = world().Local<MatchEvents>().ZombieDied.Add([this](const MatchFact& f) {
    if (DeedIsMine(world(), f.dealerId)) hasKilled_ = true;
  });
  auto director = [this] { return world().FindObjectOfType<ShambletZombieSpawn>(true); };
  // A hero without the component, or with its figure hidden, only holds the hint back; it stays
  // undone.
  auto ownHeroHas = [this](auto pick) {
    PlantAGarden* planter = OwnPlanter();
    return planter && InSight(pick(*planter->gameObject()));
  };
  // Order is priority. During a wave kDefend comes before kGardenBar, so the bar's hint waits
  // until the first kill or until kDefend stops applying.
  hints = {
      {kWalkToGarden, "Подойди к грядке: круг рыхлой земли на поле", "",
       [this] { return OwnPlanter() && !GardenPlanted(); },
       [this] {
         PlantAGarden* p = OwnPlanter();
         return p && p->currentTarget;
       }},
      {kHoldPlant, "Зажми PLANT, пока полоса не заполнится: так сажают сад",
       "Tab освобождает курсор: зажми PLANT, пока полоса не заполнится",
       [this] {
         PlantAGarden* p = OwnPlanter();
         return p && p->currentTarget && !GardenPlanted();
       },
       [this] {
         PlantAGarden* p = OwnPlanter();
         // The second case covers a planter switched off without isDone while a garden stands;
         // otherwise the hint would stay undone.
         return p && (p->isDone || (!p->enabled() && GardenPlanted()));
       }},
      {kDefend, "Защищай сад: стреляй по зомби, пока они не дошли до него",
       "Защищай сад: стреляй по зомби левой кнопкой мыши",
       [this, director] {
         const ShambletZombieSpawn* d = director();
         return OwnPlanter() && GardenPlanted() && d && d->currentWave >= 1 && !d->isInCooldown && !d->isEvoState;
       },
       [this] { return hasKilled_; }},
      {kGardenBar, "Полоса вверху: здоровье сада. Опустеет, и матч проигран", "",
       [this] { return InSight(world().FindObjectOfType<GardenHPUI>(true)); }, nullptr, kReadSeconds},
      {kCountdown, "Число под полосой: секунды до следующей волны", "",
       [director] {
         const ShambletZombieSpawn* d = director();
         // A countdown hidden after 4 of the 6 seconds leaves the hint undone, and its reading
         // time starts again from 0 at the next one.
         return d && d->isInCooldown && d->timeObj && d->timeObj->activeInHierarchy();
       },
       nullptr, kReadSeconds},
      {kHeart, "Сердце слева вверху: здоровье героя", "",
       [ownHeroHas] {
         return ownHeroHas([](GameObject& hero) -> Component* {
           auto* h = hero.GetComponent<PlayerHealth>();
           return h ? h->heartImage.get() : nullptr;
         });
       },
       nullptr, kReadSeconds},
      {kAmmo, "Число справа внизу: заряды в магазине. Кнопка R перезаряжает", "",
       [ownHeroHas] {
         return ownHeroHas([](GameObject& hero) -> Component* {
           auto* s = hero.GetComponent<ShootController>();
           return s ? s->ammoText.get() : nullptr;
         });
       },
       nullptr, kReadSeconds},
  };
}

void GardenFirstHints::OnDestroy() {
  // The listener captures this, so it must not outlive the component; -1 means none was added.
  if (killListener_ >= 0) world().Local<MatchEvents>().ZombieDied.Remove(killListener_);
}

}  // namespace hw
