/*
 * Hands the player's control over from the hero to a drone and back. EnableReekbulb puts the drone
 * above the hero, clears its motion and calls Switch, which flips controllers, cameras and
 * canvases together; DisableReekbulb flips them back. The flying_ flag decides which way the key
 * toggles and makes a repeated call in the same direction do nothing.
 */
#include "game/heroes/abilities/EnableReekbulbAbillity.h"

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/heroes/abilities/HeroAbilityNet.h"
#include "game/heroes/abilities/ReekbulbController.h"
#include "game/heroes/movement/PlayerController.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
constexpr float kLaunchHeight = 1.5f;  ///< The drone leaves from above the hero's head.
}

void EnableReekbulbAbillity::Start() {
  Ref<EnableReekbulbAbillity> self(this);
  if (enableButton) enableButton->onClick.AddListener([self] { if (self) self->EnableReekbulb(); });
  if (disableButton) disableButton->onClick.AddListener([self] { if (self) self->DisableReekbulb(); });
  // The drone and its canvas stay off until the first flight.
  if (reekbulbController) reekbulbController->gameObject()->SetActive(false);
  if (reekbulbCanvas) reekbulbCanvas->SetActive(false);
}

void EnableReekbulbAbillity::Update() {
  if (!DesktopKeyDown(*this, desktopKey)) return;
  if (flying_) DisableReekbulb();
  else EnableReekbulb();
}

void EnableReekbulbAbillity::EnableReekbulb() {
  if (flying_ || !RunsOwnerSide(*this)) return;
  if (reekbulbController) {
    // Every flight starts from the hero, wherever the last one ended.
    Transform* drone = reekbulbController->transform();
    // At a vertical scale of 1 the drone starts 1 * 2 + 1.5 = 3.5 units above the hero's position.
    drone->SetPosition(transform()->position() + Vector3::up() * (transform()->lossyScale().y * 2.0f + kLaunchHeight));
    drone->SetRotation(transform()->rotation());
    // Speed left over from the last flight must not carry into this one.
    reekbulbController->currentVelocity = Vector3::zero();
    reekbulbController->StopVertical();
  }
  // Comes after the placement, so the drone is already at the hero when it becomes active.
  Switch(true);
  const NetworkView* v = HeroViewOf(*this);
  world().Local<MatchTrace>().Record("ability", {{"view", v ? v->ViewID() : 0}, {"ability", "drone"}, {"charges", -1}});
}

void EnableReekbulbAbillity::DisableReekbulb() {
  // No owner check is needed here: flying_ becomes true through EnableReekbulb, which has made it.
  if (!flying_) return;
  Switch(false);
}

// Hero and drone parts get opposite values in one place, so the two are not left controlled or
// shown together. Each part is optional and skipped when unset.
void EnableReekbulbAbillity::Switch(bool toDrone) {
  flying_ = toDrone;
  if (reekbulbController) reekbulbController->gameObject()->SetActive(toDrone);
  if (reekbulbCamera) reekbulbCamera->SetEnabled(toDrone);
  if (playerController) playerController->SetEnabled(!toDrone);
  if (playerCamera) playerCamera->SetEnabled(!toDrone);
  if (thornackCanvas) thornackCanvas->SetActive(!toDrone);
  if (reekbulbCanvas) reekbulbCanvas->SetActive(toDrone);
}

}  // namespace hw
