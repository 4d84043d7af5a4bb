#pragma once
// The builders behind RegisterProgression, one per panel.
#include <memory>
#include <string>

#include "content/progression/ProgressionData.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace hw {

class AnimatorController;
class GameObject;
class World;

/// A panel that is shown and hidden as a whole, rim included: `shown` is the
/// object `name` to show and hide, `content` the fill its content goes under.
struct TogglePanelParts {
  GameObject* shown = nullptr;
  GameObject* content = nullptr;
};
TogglePanelParts TogglePanel(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                             Color fill);

/// A controller of two states, `off` (the first) and `on`, switched by the bool `flag`.
std::shared_ptr<AnimatorController> TwoStateController(const std::string& name, const std::string& flag,
                                                       const std::string& off, const std::string& on);

/// The pack objects, the cards they deal and the blocking layer.
void RegisterShopTemplates(World& world, const ShopData& shop);
/// The shop canvas, its manager object, and the shop and daily-pack buttons on the menu's canvas.
void BuildShopPanels(World& world, GameObject& menuCanvas, const ShopData& shop);
/// The customisation view: its canvas, the heroes' stage and their cameras.
void BuildCustomizeView(World& world, GameObject& menuCanvas, const Cosmetics& cosmetics);
/// The quest panel and the quest manager of a match scene.
void BuildQuestPanel(World& world, const DataBase& quests);

}  // namespace hw
