#pragma once
// Switches the menu between its own view and the customisation views of the
// plant and the zombie hero (cameras and canvases), and in and out of editing
// the worn items.
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class Animator;
class Button;
class Camera;
class GameObject;

class ToCustomToMenuScript : public Component {
 public:
  enum class AllStates { Menu = 0, PlantsCustomization = 1, ZombiesCustomization = 2 };

  Ref<Button> toCastomizeButton;
  Ref<Button> toMenuButton;
  Ref<Button> castomizeNeedVarButton;
  Ref<Button> castomizeNeedVar2Button;
  Ref<Button> doCustomButton;
  Ref<Button> apearanceButton;
  Ref<Button> AbilitiesButton;
  Ref<Button> gesturesButton;
  Ref<GameObject> plantsCamera;
  Ref<GameObject> zombiesCamera;
  Ref<GameObject> menuCamera;
  Ref<GameObject> menuCanvasObj;
  Ref<GameObject> castomizeCanvasObj;
  Ref<Animator> plantsCameraAnimator;
  std::vector<Ref<GameObject>> notCustomizeUIElements;
  std::vector<Ref<GameObject>> notCustomizeUIElements1;
  std::vector<Ref<GameObject>> customizeUIElements;
  AllStates currentState = AllStates::Menu;
  bool isCustomizePlants = false;

  void Start() override;

  void ShowMenu();
  void ShowPlantsCustomization();
  void ShowZombiesCustomization();
  void SwitchCustomizedHero();
  void StartEditing();
  void Back();
  void OpenAppearance() {}
  void OpenAbilitiesPanel() {}
  void OpenGesturesPanel() {}

 private:
  void ShowCameras(bool plants, bool zombies, bool menu);
  void LeaveEditing();
};

}  // namespace hw
