/*
 * Builds the match scene's quest display on its own full-screen canvas and wires it to the scripts
 * that drive it. The text labels start empty and are handed to a QuestManager, which also gets the
 * quest data and a QuestsScript wrapping the progress bar's fill image. The manager sits on a
 * separate "Quests" object together with GameEvents, outside the canvas. Nothing here writes quest
 * text or progress; the code only creates the parts and connects them.
 */
#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/progression/ProgressionContent.h"
#include "content/progression/ProgressionPanels.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progression/GameEvents.h"
#include "game/progression/QuestManager.h"
#include "game/progression/QuestsScript.h"

namespace hw {

namespace {

constexpr int kQuestSortingOrder = 11;
const Color kQuestBack{0.05f, 0.1f, 0.05f, 0.7f};
const Color kBarBack{0.15f, 0.2f, 0.15f, 0.9f};
const Color kBarFill{0.95f, 0.8f, 0.25f};

}  // namespace

void BuildQuestPanel(World& w, const DataBase& quests) {
  World::ConstructionScope scope(w);
  GameObject* canvas = FullScreenCanvas(w, kQuestCanvasName, kQuestSortingOrder);
  // Top right, clear of the wave banner in the middle and the notices on the left.
  Image* panel = UiImage(*canvas, "QuestPanel", {1.0f, 1.0f}, {-250.0f, -190.0f}, {440.0f, 150.0f}, kQuestBack);
  panel->raycastTarget = false;
  GameObject& p = *panel->gameObject();
  GameObject* holder = w.CreateGameObject("Quests");
  holder->AddComponent<GameEvents>();
  auto* manager = holder->AddComponent<QuestManager>();
  manager->questDataBase = quests;
  // The name spans 15 to 335 of the panel's 440 units and the reward 345 to 435, so widening
  // either one soon makes them overlap.
  manager->nameQuestText = UiLabel(p, "QuestName", {0.5f, 1.0f}, {-45.0f, -26.0f}, {320.0f, 40.0f}, "", 30.0f);
  manager->rewardText = UiLabel(p, "QuestReward", {1.0f, 1.0f}, {-50.0f, -26.0f}, {90.0f, 40.0f}, "", 28.0f);
  manager->rewardText->color = kBarFill;
  manager->nameQuestText->fontStyle = FontStyle::Bold;
  manager->descriptionQuestText = UiLabel(p, "QuestDescription", {0.5f, 0.5f}, {0.0f, 8.0f}, {420.0f, 36.0f}, "", 24.0f);
  Image* barBack = UiImage(p, "QuestBar", {0.5f, 0.0f}, {-40.0f, 30.0f}, {320.0f, 24.0f}, kBarBack);
  barBack->raycastTarget = false;
  Image* fill = UiImage(*barBack->gameObject(), "QuestBarFill", {0.5f, 0.5f}, {}, {320.0f, 24.0f}, kBarFill);
  // A filled image shows only a part of itself, so progress is drawn by changing the fill amount
  // while the rectangle keeps the full 320 by 24 of its background.
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->raycastTarget = false;
  manager->currentQuantityText = UiLabel(p, "QuestCount", {1.0f, 0.0f}, {-45.0f, 30.0f}, {90.0f, 36.0f}, "", 26.0f);
  auto* bar = barBack->gameObject()->AddComponent<QuestsScript>();
  bar->fillAmountBar = fill;
  manager->progressBar = bar;
}

}  // namespace hw
