/*
 * Builds the main menu: camera, canvas, title, a left column of buttons, two screens that start
 * hidden, and the area other parts of the game fill. BuildMenu works from the shared pieces
 * outward: the overlay's controller goes into each map button's ButtonTransit, and the column's
 * buttons go to the room screen and the quit panel, which are opened by them. Clicks are handled
 * by the scripts attached here, except the swap between the left column and the room screen, which
 * is a pair of listeners. A panel is shown or hidden through its rim, the parent of the object
 * Panel returns.
 */
#include "content/menu/MenuScene.h"

#include <string>
#include <vector>

#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/common/ScenePanels.h"
#include "content/common/StateShownParts.h"
#include "content/maps/MapCatalog.h"
#include "content/maps/MapPicture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/online/BlackAnimationController.h"
#include "game/online/ButtonTransit.h"
#include "game/online/LeaveButton.h"
#include "game/online/MultiMainScript.h"

namespace hw {

namespace {

// One value feeds the overlay object, the length of the Black clip and secondsForLoad of the map
// buttons. Change it here only, so that the fade and the transit keep the same length.
constexpr float kTransitSeconds = 0.6f;
const Color kDeepGreen{0.06f, 0.14f, 0.08f};
const Color kRoomBlue{0.22f, 0.45f, 0.70f};
const Color kQuitRed{0.62f, 0.25f, 0.20f};

// Two states follow one bool: setting kIsBlack leads from Clear to Black, clearing it leads back.
// Clear has no clip; Black carries one of kTransitSeconds.
std::shared_ptr<AnimatorController> OverlayController() {
  auto c = AnimatorController::Create("BlackOverlay");
  c->AddBool(BlackAnimationController::kIsBlack);
  c->AddState("Clear", nullptr);
  c->AddState("Black", AnimationClip::Create("Black", kTransitSeconds));
  c->AddTransition("Clear", "Black").If(BlackAnimationController::kIsBlack);
  c->AddTransition("Black", "Clear").IfNot(BlackAnimationController::kIsBlack);
  return c;
}

/// The overlay's animator flag shows and hides the black object.
BlackAnimationController* Overlay(World& w) {
  // The black object is the part that gets switched, so the animator and both scripts sit on its
  // parent, which stays out of that switching.
  GameObject* black = BlackOverlay(w, kTransitSeconds);
  GameObject* holder = black->transform()->parent()->gameObject();
  auto* animator = holder->AddComponent<Animator>(OverlayController());
  auto* controller = holder->AddComponent<BlackAnimationController>();
  auto* shown = holder->AddComponent<StateShownParts>();
  shown->animator = animator;
  // Must match the state name in OverlayController letter for letter, as the two are tied by this
  // string alone.
  shown->hiddenStates = {"Clear"};
  shown->parts = {black};
  return controller;
}

/// The local play panel's rim (what shows and hides it).
GameObject* LocalPlay(World& w, GameObject& canvas, BlackAnimationController* overlay) {
  int maps = 0;
  // Counts just the maps whose scene is registered at this moment, so map scenes have to be
  // registered before the menu is built.
  for (const MapInfo& map : kMaps) maps += w.HasScene(map.name) ? 1 : 0;
  // Under the title, as tall as the maps of this build need.
  const float height = 130.0f + 120.0f * static_cast<float>(maps);
  // The centre moves down by half the height, which keeps the top edge at -250: two maps give a
  // height of 370 and a centre at -435.
  Image* panel = Panel(canvas, kLocalPlayName, {0.0f, 1.0f}, {420.0f, -250.0f - height * 0.5f}, {640.0f, height});
  UiLabel(*panel->gameObject(), "LocalPlayTitle", {0.5f, 1.0f}, {0.0f, -50.0f}, {560.0f, 60.0f}, "Одиночная игра", 42.0f)
      ->fontStyle = FontStyle::Bold;
  // The first button's centre. Buttons are 96 tall and 120 apart, leaving gaps of 24; with two
  // maps the last one ends at -308, inside the height of 370. The step at the loop's end and the
  // 120 in the height belong together.
  float y = -140.0f;
  for (const MapInfo& map : kMaps) {
    // The same test as in the count above; if the two differed, the panel would be too tall or too
    // short for its buttons.
    if (!w.HasScene(map.name)) continue;
    Button* b = MenuButton(*panel->gameObject(), std::string(kPlayButtonPrefix) + map.name, {0.5f, 1.0f}, {0.0f, y},
                           {540.0f, 96.0f}, map.displayName);
    // The map's picture at the button's left, the name beside it.
    Image* thumb = UiImage(*b->gameObject(), std::string(kPlayButtonPrefix) + map.name + "Picture", {0.0f, 0.5f},
                           {78.0f, 4.0f}, {136.0f, 76.0f}, Color::white());
    // Drawn at the size of its rectangle, 136 x 76. The picture covers 10 to 146 from the button's
    // left edge, which is why the label is moved right and narrowed below.
    thumb->sprite = MapPicture(map, 136, 76);
    // Keeps the picture from taking pointer hits that are meant for the button under it.
    thumb->raycastTarget = false;
    RectTransform* label = b->GetComponentInChildren<Text>()->rectTransform();
    label->anchoredPosition = {74.0f, 3.0f};
    label->sizeDelta = {360.0f, 80.0f};
    auto* transit = b->gameObject()->AddComponent<ButtonTransit>();
    transit->button = b;
    transit->secondsForLoad = kTransitSeconds;
    // nameScene takes the scene name, the one HasScene was asked about; mapName takes the text
    // shown to the player.
    transit->nameScene = map.name;
    transit->mapName = map.displayName;
    transit->mapInfo = map.info;
    transit->gameMode = map.gameMode;
    transit->isDefaultScn = false;
    transit->sceneIndex = map.sceneIndex;
    transit->blackAnimationController = overlay;
    y -= 120.0f;
  }
  return panel->transform()->parent()->gameObject();
}

/// The room-by-name screen takes the left column's place while it is open.
void RoomByName(GameObject& canvas, Button& open, const std::vector<GameObject*>& column) {
  Image* panel = Panel(canvas, kRoomByNameName, {0.0f, 1.0f}, {420.0f, -560.0f}, {640.0f, 600.0f});
  GameObject* screen = panel->gameObject();
  // The rim is what gets switched; hiding just the inner panel would leave its border on the
  // screen.
  GameObject* shown = screen->transform()->parent()->gameObject();
  UiLabel(*screen, "RoomByNameTitle", {0.5f, 1.0f}, {0.0f, -50.0f}, {560.0f, 60.0f}, "Комната по имени", 42.0f)
      ->fontStyle = FontStyle::Bold;
  auto* script = screen->AddComponent<MultiMainScript>();
  UiLabel(*screen, "CreateCaption", {0.5f, 1.0f}, {0.0f, -125.0f}, {560.0f, 40.0f}, "Создать комнату", 30.0f)
      ->alignment = TextAlignment::Left;
  script->createInput = MenuInput(*screen, "CreateInput", {0.5f, 1.0f}, {-90.0f, -185.0f}, {380.0f, 70.0f}, "Название комнаты");
  Button* create = MenuButton(*screen, "CreateButton", {0.5f, 1.0f}, {195.0f, -185.0f}, {170.0f, 70.0f}, "Создать");
  UiLabel(*screen, "JoinCaption", {0.5f, 1.0f}, {0.0f, -270.0f}, {560.0f, 40.0f}, "Войти в комнату", 30.0f)
      ->alignment = TextAlignment::Left;
  script->joinInput = MenuInput(*screen, "JoinInput", {0.5f, 1.0f}, {-90.0f, -330.0f}, {380.0f, 70.0f}, "Название комнаты");
  Button* join = MenuButton(*screen, "JoinButton", {0.5f, 1.0f}, {195.0f, -330.0f}, {170.0f, 70.0f}, "Войти", kRoomBlue);
  script->statusText = UiLabel(*screen, "RoomStatusText", {0.5f, 1.0f}, {0.0f, -415.0f}, {560.0f, 60.0f}, "", 28.0f);
  script->statusText->color = Color(0.95f, 0.85f, 0.5f);
  Button* back = MenuButton(*screen, "BackButton", {0.5f, 0.0f}, {0.0f, 70.0f}, {320.0f, 80.0f}, "Назад",
                            Color(0.4f, 0.42f, 0.38f));
  create->onClick.AddPersistentListener([script] { script->CreateRoom(); });
  join->onClick.AddPersistentListener([script] { script->JoinRoom(); });
  // Captures by value, since the listeners outlive this call and the caller's list is a temporary.
  // The screen and the column get opposite states, so one of them is showing at a time; the quit
  // button is in the column and goes away with it.
  auto showColumn = [shown, column](bool menu) {
    shown->SetActive(!menu);
    for (GameObject* g : column) g->SetActive(menu);
  };
  back->onClick.AddPersistentListener([showColumn] { showColumn(true); });
  open.onClick.AddPersistentListener([showColumn] { showColumn(false); });
  // The starting state equals showColumn(true): the column's objects are still active, so only the
  // screen has to be turned off.
  shown->SetActive(false);
}

/// "Выход" asks first: the quit panel over the whole menu, quit or stay.
void QuitPanel(GameObject& canvas, Button& open) {
  Image* panel = Panel(canvas, kQuitPanelName, {0.5f, 0.5f}, {}, {620.0f, 320.0f});
  GameObject* screen = panel->gameObject();
  GameObject* shown = screen->transform()->parent()->gameObject();
  UiLabel(*screen, "QuitPanelTitle", {0.5f, 1.0f}, {0.0f, -80.0f}, {560.0f, 80.0f}, "Выйти из игры?", 42.0f)
      ->fontStyle = FontStyle::Bold;
  Button* quit = MenuButton(*screen, kQuitConfirmName, {0.5f, 0.0f}, {-145.0f, 75.0f}, {260.0f, 84.0f}, "Выйти", kQuitRed);
  Button* stay = MenuButton(*screen, kQuitCancelName, {0.5f, 0.0f}, {145.0f, 75.0f}, {260.0f, 84.0f}, "Остаться",
                            Color(0.4f, 0.42f, 0.38f));
  // On the canvas: the panel starts hidden, and the buttons are bound when the script starts.
  auto* leave = canvas.AddComponent<LeaveButton>();
  // The script gets the rim as EmptyPanel, so border and content go together. No listeners are
  // added here for the three buttons; LeaveButton is handed them instead.
  leave->EmptyPanel = shown;
  leave->openPanel = &open;
  leave->closePanel = stay;
  leave->quitButton = quit;
  shown->SetActive(false);
}

// The order matters: the overlay comes before the map buttons that point to it, and the column's
// objects come before the room screen and the quit panel that take them.
void BuildMenu(World& w) {
  w.Local<EventSystem>();
  ScreenCamera(w, kDeepGreen);
  GameObject* canvas = FullScreenCanvas(w, kMenuCanvasName, 0);
  Backdrop(*canvas, PaintBackdrop("MenuBackdrop", BackdropPalette{}, 3));
  TitleText(*canvas, "Title", {0.0f, 1.0f}, {420.0f, -105.0f}, {760.0f, 120.0f}, "HEDGEWATCH", 104.0f);
  UiLabel(*canvas, "TitleSubtitle", {0.0f, 1.0f}, {420.0f, -200.0f}, {700.0f, 44.0f}, "Оборона сада", 34.0f)
      ->color = Color(0.95f, 0.97f, 0.88f);

  BlackAnimationController* overlay = Overlay(w);
  GameObject* localPlay = LocalPlay(w, *canvas, overlay);
  // Both lower buttons hang from the bottom edge: this one spans 108 to 192 above it, the quit
  // button 20 to 90, so 18 stay free between them.
  Button* roomByName = MenuButton(*canvas, "RoomByNameButton", {0.0f, 0.0f}, {420.0f, 150.0f}, {540.0f, 84.0f},
                                  "Комната по имени", kRoomBlue);
  Button* quit = MenuButton(*canvas, "QuitButton", {0.0f, 0.0f}, {420.0f, 55.0f}, {540.0f, 70.0f}, "Выход", kQuitRed);
  // The right half belongs to the panels of the other parts of the game.
  UiRect(*canvas, kMenuPanelAreaName, {1.0f, 0.5f}, {-420.0f, -20.0f}, {720.0f, 860.0f});
  // The panels are handed the canvas, not the area, so PanelArea has to exist under its name
  // before this call.
  w.Local<ScenePanels>().BuildInto(kMenuSceneTarget, w, *canvas);
  RoomByName(*canvas, *roomByName, {localPlay, roomByName->gameObject(), quit->gameObject()});
  QuitPanel(*canvas, *quit);
  KeyboardFocus(*canvas);
}

}  // namespace

void RegisterMenuScene(World& world) { world.RegisterScene(kMenuSceneTarget, BuildMenu); }

}  // namespace hw
