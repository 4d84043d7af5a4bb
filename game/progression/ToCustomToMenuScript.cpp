/*
 * Drives the menu and the two hero customisation views as a small state machine kept in
 * currentState. Start wires the buttons to the methods and then shows the menu; each Show method
 * sets cameras, canvases and state together, so the three agree after any of them. Editing is a
 * separate flag, isCustomizePlants, which StartEditing raises and LeaveEditing lowers, and which
 * decides how far Back goes.
 */
#include "game/progression/ToCustomToMenuScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/common/Presentation.h"

namespace hw {

namespace {

void SetAll(const std::vector<Ref<GameObject>>& objects, bool on) {
  for (const Ref<GameObject>& g : objects) SetObjectActive(g.get(), on);
}

// A button left unset is skipped, so a scene may lack some of them.
void Bind(const Ref<Button>& button, std::function<void()> action) {
  if (button) button->onClick.AddListener(std::move(action));
}

}  // namespace

void ToCustomToMenuScript::Start() {
  Bind(toCastomizeButton, [this] { ShowPlantsCustomization(); });
  Bind(toMenuButton, [this] { Back(); });
  Bind(castomizeNeedVarButton, [this] { SwitchCustomizedHero(); });
  Bind(castomizeNeedVar2Button, [this] { SwitchCustomizedHero(); });
  Bind(doCustomButton, [this] { StartEditing(); });
  Bind(apearanceButton, [this] { OpenAppearance(); });
  Bind(AbilitiesButton, [this] { OpenAbilitiesPanel(); });
  Bind(gesturesButton, [this] { OpenGesturesPanel(); });
  ShowMenu();
}

void ToCustomToMenuScript::ShowCameras(bool plants, bool zombies, bool menu) {
  SetObjectActive(plantsCamera.get(), plants);
  SetObjectActive(zombiesCamera.get(), zombies);
  SetObjectActive(menuCamera.get(), menu);
}

void ToCustomToMenuScript::ShowMenu() {
  ShowCameras(false, false, true);
  SetObjectActive(menuCanvasObj.get(), true);
  SetObjectActive(castomizeCanvasObj.get(), false);
  currentState = AllStates::Menu;
}

void ToCustomToMenuScript::ShowPlantsCustomization() {
  ShowCameras(true, false, false);
  SetObjectActive(menuCanvasObj.get(), false);
  SetObjectActive(castomizeCanvasObj.get(), true);
  currentState = AllStates::PlantsCustomization;
}

void ToCustomToMenuScript::ShowZombiesCustomization() {
  ShowCameras(false, true, false);
  SetObjectActive(menuCanvasObj.get(), false);
  SetObjectActive(castomizeCanvasObj.get(), true);
  currentState = AllStates::ZombiesCustomization;
}

// Does nothing from the menu, since neither branch matches; the view is switched only between the
// two heroes.
void ToCustomToMenuScript::SwitchCustomizedHero() {
  if (currentState == AllStates::ZombiesCustomization) ShowPlantsCustomization();
  else if (currentState == AllStates::PlantsCustomization) ShowZombiesCustomization();
}

void ToCustomToMenuScript::StartEditing() {
  SetAll(notCustomizeUIElements, false);
  SetAll(customizeUIElements, true);
  SetAnimatorBool(plantsCameraAnimator.get(), "DoCustomBool", true);
  isCustomizePlants = true;
}

void ToCustomToMenuScript::LeaveEditing() {
  SetAll(notCustomizeUIElements, true);
  SetAll(customizeUIElements, false);
  SetAnimatorBool(plantsCameraAnimator.get(), "DoCustomBool", false);
  isCustomizePlants = false;
  // Comes after the first list is shown, so an object in both lists ends up hidden.
  SetAll(notCustomizeUIElements1, false);
}

void ToCustomToMenuScript::Back() {
  if (currentState != AllStates::PlantsCustomization) return;
  // Two steps out: while editing, the first call only ends editing and stays on the plant view,
  // and the next one returns to the menu.
  if (isCustomizePlants) LeaveEditing();
  else ShowMenu();
}

}  // namespace hw
