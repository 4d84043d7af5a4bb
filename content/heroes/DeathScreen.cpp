/*
 * Builds the death screen from two objects: a holder with the DieManager, and a panel with its own
 * canvas that carries a shade, a message and a close button. The panel is finished, put on the UI
 * layer and hidden, and then given to the manager as the thing to enable. Pressing the button
 * hides it again and calls leadBack.
 */
#include "content/heroes/DeathScreen.h"

#include "content/common/InterfaceParts.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/heroes/health/DieManager.h"

namespace hw {

namespace {

constexpr int kDeathScreenSortingOrder = 30;  ///< Over the hero's controls.

Text* Caption(GameObject& parent, const char* name, Vector2 position, Vector2 size, float fontSize, const char* text) {
  Text* label = UiRect(parent, name, {0.5f, 0.5f}, position, size)->gameObject()->AddComponent<Text>();
  label->SetText(text);
  label->fontSize = fontSize;
  label->alignment = TextAlignment::Center;
  // The close button's label lies over its image, so it must let presses through.
  label->raycastTarget = false;
  return label;
}

}  // namespace

DieManager& AddDeathScreen(World& world, std::function<void()> leadBack) {
  GameObject* holder = world.CreateGameObject("DieManager");
  auto* manager = holder->AddComponent<DieManager>();
  manager->currentState = DieManager::State::Hedgewatch;

  GameObject* panel = world.CreateGameObject(kDeathPanelName);
  panel->AddComponent<RectTransform>();
  panel->AddComponent<Canvas>()->sortingOrder = kDeathScreenSortingOrder;
  panel->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  RectTransform* shade = UiRect(*panel, "DeathShade", {0.5f, 0.5f}, {}, {});
  // Anchors at opposite corners with zero size stretch the shade over the whole canvas.
  shade->anchorMin = {0.0f, 0.0f};
  shade->anchorMax = {1.0f, 1.0f};
  shade->gameObject()->AddComponent<Image>()->color = Color(0.1f, 0.0f, 0.0f, 0.6f);
  Caption(*panel, "DeathText", {0.0f, 80.0f}, {800.0f, 120.0f}, 72.0f, kDeathScreenText);
  Image* close = UiImage(*panel, "DeathCloseButton", {0.5f, 0.5f}, {0.0f, -90.0f}, {260.0f, 90.0f}, Color(1.0f, 1.0f, 1.0f, 0.8f));
  Caption(*close->gameObject(), "DeathCloseLabel", {}, {260.0f, 90.0f}, 40.0f, "Close");
  Ref<GameObject> shown(panel);
  close->gameObject()->AddComponent<Button>()->onClick.AddPersistentListener([shown, leadBack] {
    // The panel may be gone by then, hence the check; with an empty leadBack, the default, the
    // press just hides the panel.
    if (shown) shown->SetActive(false);
    if (leadBack) leadBack();
  });
  // Must follow the last child, since it reaches the objects that exist now.
  panel->SetLayerRecursively(Layers::UI);
  panel->SetActive(false);
  manager->hedgewatchForEnable = {panel};
  return *manager;
}

}  // namespace hw
