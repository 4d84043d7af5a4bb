/*
 * Builds the interface for online play and wires it to the components that run it. StartOnlinePlay
 * sets the relay addresses, registers three panel builders for the menu scene, and creates the
 * connection watchdog and the leaving object. The builders run later with the menu's canvas; each
 * one creates its widgets, then adds a component and hands it pointers to them. The watchdog's
 * window is built at once and kept across scene loads.
 */
#include "content/online/OnlinePanels.h"

#include "content/common/InterfaceParts.h"
#include "content/common/ScenePanels.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/online/DisconectOnQuit.h"
#include "game/online/MatchmakingManager.h"
#include "game/online/OnlineStats.h"
#include "game/online/ReconnectAndJoin.h"
#include "game/online/RegionManager.h"

namespace hw {

namespace {

constexpr int kRecoverySortingOrder = 90;  ///< Over every scene's own interface.
const Color kButtonColor(0.95f, 0.95f, 0.9f, 0.9f);
const Color kPanelColor(0.05f, 0.08f, 0.05f, 0.75f);

// The Button goes on the same object as the background image, and the caption is a child of equal
// size.
Button* LabelledButton(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                       const char* caption) {
  Image* face = UiImage(parent, name, anchor, position, size, kButtonColor);
  UiLabel(*face->gameObject(), std::string(name) + "Label", {0.5f, 0.5f}, {}, size, caption, 34.0f)->color =
      Color(0.1f, 0.1f, 0.1f, 1.0f);
  return face->gameObject()->AddComponent<Button>();
}

void BuildRegionLine(World& /*world*/, GameObject& canvas) {
  // The online group of the menu's right column: the region, the counts, then matchmaking under them.
  Text* line = UiLabel(canvas, kRegionLineName, {1.0f, 0.0f}, {-260.0f, 332.0f}, {460.0f, 40.0f}, "", 24.0f);
  line->gameObject()->AddComponent<RegionManager>()->regionInfoText = line;
}

// Centred at 396 and 88 high, the text covers 352 to 440 and begins where the region line (312 to
// 352) ends. A change to either height has to move the other.
void BuildOnlineStats(World& /*world*/, GameObject& canvas) {
  // Between the region line and the profile editor above it.
  Text* stats = UiLabel(canvas, kOnlineStatsName, {1.0f, 0.0f}, {-260.0f, 396.0f}, {460.0f, 88.0f}, "", 22.0f);
  stats->alignment = TextAlignment::Top;
  stats->gameObject()->AddComponent<OnlineStats>()->statsText = stats;
}

void BuildMatchmaking(World& /*world*/, GameObject& canvas) {
  Image* panel = UiImage(canvas, kMatchmakingName, {1.0f, 0.0f}, {-260.0f, 170.0f}, {460.0f, 280.0f}, kPanelColor);
  GameObject& root = *panel->gameObject();
  Text* status = UiLabel(root, kMatchStatusName, {0.5f, 1.0f}, {0.0f, -35.0f}, {440.0f, 50.0f}, "Готов", 30.0f);

  Image* listFace = UiImage(root, kMapDropdownName, {0.5f, 0.5f}, {0.0f, 15.0f}, {400.0f, 64.0f}, kButtonColor);
  Text* caption = UiLabel(*listFace->gameObject(), "MapDropdownLabel", {0.5f, 0.5f}, {}, {400.0f, 64.0f}, "", 30.0f);
  caption->color = Color(0.1f, 0.1f, 0.1f, 1.0f);
  auto* dropdown = listFace->gameObject()->AddComponent<Dropdown>();
  dropdown->captionText = caption;

  // Both buttons take the same place, so only one should be active at a time; the manager receives
  // their objects to switch between them.
  Button* find = LabelledButton(root, kFindMatchButtonName, {0.5f, 0.0f}, {0.0f, 60.0f}, {400.0f, 80.0f}, "Играть онлайн");
  Button* cancel = LabelledButton(root, kCancelMatchButtonName, {0.5f, 0.0f}, {0.0f, 60.0f}, {400.0f, 80.0f}, "Отмена");

  auto* manager = root.AddComponent<MatchmakingManager>();
  manager->statusText = status;
  manager->mapDropdown = dropdown;
  manager->startButton = find->gameObject();
  manager->cancelButton = cancel->gameObject();
  // The options can be filled only once the manager knows its dropdown. The refresh after it puts
  // the selected option into the caption, which was created empty.
  manager->FillDropdown();
  dropdown->RefreshShownValue();
  // The listeners keep a Ref and test it on each press, so a press after the manager is gone does
  // nothing.
  Ref<MatchmakingManager> shown(manager);
  find->onClick.AddPersistentListener([shown] { if (shown) shown->StartMatchmaking(); });
  cancel->onClick.AddPersistentListener([shown] { if (shown) shown->CancelMatchmaking(); });
  // The panel starts with no search running, so only the find button shows.
  cancel->gameObject()->SetActive(false);
}

}  // namespace

void StartOnlinePlay(World& world, const RelayAddressBook& relays, bool defaultRelay) {
  RelayAddressBook book = relays;
  // An address configured under the default key wins over the built-in one. The parse result is
  // dereferenced directly, so kDefaultRelayAddress must remain a valid address.
  if (defaultRelay && !book.count(kDefaultRelayKey)) book[kDefaultRelayKey] = *ParseRelayAddress(kDefaultRelayAddress);
  // The book is empty only when no relay was given and `defaultRelay` is false; RelayRegions is
  // then left as it was.
  if (!book.empty()) world.Local<RelayRegions>().SetAddresses(book);
  AddOnlinePanels(world);
  AddConnectionWatchdog(world);
  AddLeaving(world);
}

void AddOnlinePanels(World& world) {
  ScenePanels& panels = world.Local<ScenePanels>();
  panels.Add("MenuScene", BuildRegionLine);
  panels.Add("MenuScene", BuildOnlineStats);
  panels.Add("MenuScene", BuildMatchmaking);
}

DisconectOnQuit& AddLeaving(World& world) {
  if (auto* existing = world.Instance<DisconectOnQuit>()) return *existing;
  return *world.CreateGameObject("DisconectOnQuit")->AddComponent<DisconectOnQuit>();
}

// An existing watchdog is returned before anything is created, so a repeated call does not build a
// second window.
ReconnectAndJoin& AddConnectionWatchdog(World& world) {
  if (auto* existing = world.Instance<ReconnectAndJoin>()) return *existing;
  GameObject* window = world.CreateGameObject(kRecoveryWindowName);
  window->AddComponent<RectTransform>();
  window->AddComponent<Canvas>()->sortingOrder = kRecoverySortingOrder;
  window->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  Image* shade = UiImage(*window, "RecoveryShade", {0.5f, 0.5f}, {}, {760.0f, 380.0f}, kPanelColor);
  Text* status = UiLabel(*shade->gameObject(), "RecoveryStatusText", {0.5f, 1.0f}, {0.0f, -90.0f}, {720.0f, 140.0f}, "",
                         34.0f);
  // The buttons are 320 wide at -180 and 180, which leaves 40 between them and 40 to each edge of
  // the 760 wide shade.
  Button* retry = LabelledButton(*shade->gameObject(), kRecoveryRetryName, {0.5f, 0.0f}, {-180.0f, 80.0f},
                                 {320.0f, 90.0f}, "Переподключиться");
  Button* exit = LabelledButton(*shade->gameObject(), kRecoveryExitName, {0.5f, 0.0f}, {180.0f, 80.0f}, {320.0f, 90.0f},
                                "В меню");
  // Has to follow the creation of the shade, text and buttons, as it reaches only children that
  // already exist.
  window->SetLayerRecursively(Layers::UI);

  // The watchdog lives on its own object, so hiding the window does not deactivate it.
  GameObject* holder = world.CreateGameObject("ReconnectAndJoin");
  world.DontDestroyOnLoad(window);
  auto* watchdog = holder->AddComponent<ReconnectAndJoin>();
  watchdog->recoveryWindow = window;
  watchdog->retryButton = retry;
  watchdog->exitButton = exit;
  watchdog->statusText = status;
  return *watchdog;
}

}  // namespace hw
