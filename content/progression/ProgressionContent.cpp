/*
 * Loads the shop, cosmetics and quest data once per World and hooks the builders to scene loads.
 * The callbacks keep copies of the data, so a file changed later has no effect on a World already
 * registered.
 */
#include "content/progression/ProgressionContent.h"

#include "content/common/ScenePanels.h"
#include "content/progression/ProgressionPanels.h"
#include "engine/core/World.h"
#include "game/progression/RewardTime.h"

namespace hw {

namespace {

/// The maps a quest runs in.
bool IsMatchScene(const std::string& name) {
  // Names are compared exactly; a new map must be added here to get the quest panel.
  return name == "Garden" || name == "VorgashEstate" || name == "BulwixHills";
}

struct ProgressionRegistered {
  bool done = false;
};

}  // namespace

void RegisterProgression(World& world) {
  if (world.Local<ProgressionRegistered>().done) return;
  // The flag lives in the World, so another World registers for itself.
  world.Local<ProgressionRegistered>().done = true;
  const ShopData shop = LoadShopData(DefaultShopDataPath(), world.log());
  const Cosmetics cosmetics = LoadCosmetics(DefaultCosmeticsPath(), world.log());
  const DataBase quests = LoadQuests(DefaultQuestsPath(), world.log());
  RegisterShopTemplates(world, shop);
  ScenePanels& panels = world.Local<ScenePanels>();
  // Captured by value, because the local is gone when the menu loads.
  panels.Add("MenuScene", [shop](World& w, GameObject& canvas) { BuildShopPanels(w, canvas, shop); });
  panels.Add("MenuScene", [cosmetics](World& w, GameObject& canvas) { BuildCustomizeView(w, canvas, cosmetics); });
  // The match scenes are the maps' own; the quest panel joins each as it loads.
  world.sceneLoaded.Add([&world, quests](const std::string& scene) {
    if (IsMatchScene(scene)) BuildQuestPanel(world, quests);
  });
}

void UseMachineTimeZone(World& world) { world.Local<DeviceTimeZone>() = DeviceTimeZone::System(); }

}  // namespace hw
