/*
 * Takes a bot through planting a little at a time: each Step call checks the countdown and the
 * seeds, settles on a pot, reports where to walk and works the buttons. What has been reached is
 * kept between calls in pot_, panelStage_, pressed_ and doneThisCountdown_. Step is meant to run
 * once a frame, because a tap needs two calls, one that presses and one that releases.
 */
#include "game/bots/BotPlanting.h"

#include <limits>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/PlantData.h"
#include "game/bots/BotHands.h"
#include "game/bots/BotRoute.h"
#include "game/garden/ShambletZombieSpawn.h"

namespace hw {

namespace {
constexpr const char* kPotTag = "Pot";
constexpr const char* kMarkerName = "PlantMarkerButton";
constexpr const char* kPanelName = "PlantingPanel";
constexpr const char* kConfirmName = "SelectPlantButton";

}  // namespace

// Falls back on a search of the World when no director is registered as the instance. With no
// director at all the answer is false, which Step treats like a running wave.
bool BotPlanting::BetweenWaves() const {
  const ShambletZombieSpawn* director = world_.Instance<ShambletZombieSpawn>();
  if (!director) director = world_.FindObjectOfType<ShambletZombieSpawn>();
  return director && director->isInCooldown && !director->isEvoState;
}

bool BotPlanting::HasSeeds() const {
  const PlantData* d = PlantData::Instance(world_);
  if (!d) return false;
  for (int n : d->plantCounts) {
    if (n > 0) return true;
  }
  return false;
}

// Compares flat distances, so a pot's height does not count. Of two equally near pots the first
// one found is kept; null when no object carries the tag.
GameObject* BotPlanting::NearestFreePot(Vector3 from) const {
  GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (GameObject* pot : world_.FindGameObjectsWithTag(kPotTag)) {
    const float d = Flat(pot->transform()->position() - from).magnitude();
    if (d < bestDistance) {
      best = pot;
      bestDistance = d;
    }
  }
  return best;
}

void BotPlanting::Tap(BotHands& hands, const Button& button) {
  auto* rect = button.gameObject()->GetComponent<RectTransform>();
  if (!rect) return;
  // Both halves of the tap aim at the centre of the button's rectangle, converted to screen
  // coordinates; pressed_ tells which half is due.
  hands.HoldTouch(!pressed_, rect->LocalToScreen(rect->rect().center()));
  pressed_ = !pressed_;
}

Button* BotPlanting::KindWithSeeds() const {
  GameObject* panel = world_.Find(kPanelName);
  if (!panel) return nullptr;
  // The panel shows each kind's seeds on its button; the bot takes the first it can plant.
  for (int i = 0;; ++i) {
    // The children have to be numbered from 0 without a gap: with PlantKind0, PlantKind1 and
    // PlantKind3 the search ends at the missing 2 and never reaches 3.
    Transform* kind = panel->transform()->Find("PlantKind" + std::to_string(i));
    if (!kind) return nullptr;
    auto* button = kind->gameObject()->GetComponent<Button>();
    if (button && kind->gameObject()->activeInHierarchy() && button->interactable) return button;
  }
}

bool BotPlanting::Step(const GameObject& hero, BotHands& hands, double now, Vector3& walkTo) {
  if (!BetweenWaves()) {
    // A running wave clears the mark, so the next countdown allows a new planting with a newly
    // chosen pot.
    doneThisCountdown_ = false;
    pot_.reset();
    return false;
  }
  if (doneThisCountdown_ || !HasSeeds()) return false;
  const Vector3 at = hero.transform()->position();
  if (!pot_) {
    pot_ = NearestFreePot(at);
    // The clock starts when the pot is chosen, so the walk counts too: chosen at 100 s with
    // giveUpAfter at 12, the attempt ends on the first frame past 112 s.
    startedAt_ = now;
    if (!pot_) return false;
  }
  if (now - startedAt_ > giveUpAfter) {
    doneThisCountdown_ = true;
    pot_.reset();
    return false;
  }
  const float distance = Flat(pot_->transform()->position() - at).magnitude();
  walkTo = distance > stopDistance ? pot_->transform()->position() : at;
  GameObject* panel = world_.Find(kPanelName);
  if (panel && panel->activeInHierarchy()) {
    // Opening selects the first kind whatever its seeds: the bot taps a kind
    // it has seeds for (press, release), then confirm (press, release).
    Transform* confirm = panel->transform()->Find(kConfirmName);
    Button* confirmButton = confirm ? confirm->gameObject()->GetComponent<Button>() : nullptr;
    Button* kind = panelStage_ < 2 ? KindWithSeeds() : nullptr;
    Button* target = panelStage_ < 2 ? kind : confirmButton;
    // With nothing to tap yet the stage stays where it is and the bot keeps waiting at the pot,
    // until giveUpAfter ends the attempt.
    if (!target) return true;
    Tap(hands, *target);
    // Starting with the finger up, stages 0 and 1 press and release the kind, 2 and 3 press and
    // release confirm, and the count of 4 closes the planting for this countdown.
    if (++panelStage_ == 4) {
      ++tried_;
      doneThisCountdown_ = true;
      panelStage_ = 0;
    }
    return true;
  }
  panelStage_ = 0;
  GameObject* marker = world_.Find(kMarkerName);
  // The half metre of slack lets a hero that stopped slightly short still tap: 1.7 m with
  // stopDistance at 1.2. A finger already down gets its release at any distance.
  if (marker && (distance <= stopDistance + 0.5f || pressed_)) {
    Tap(hands, *marker->GetComponent<Button>());
  } else if (pressed_) {
    // The marker vanished in the middle of a tap, so the finger is lifted without a target;
    // otherwise it would stay down.
    hands.HoldTouch(false);
    pressed_ = false;
  }
  return true;
}

}  // namespace hw
