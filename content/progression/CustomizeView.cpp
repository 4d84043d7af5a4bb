/*
 * Builds the menu's customisation view: a plant and a zombie on a distant stage, a camera for
 * each, and a canvas of controls. A model for every cosmetic item is made up front under the
 * plant's holder, in the order of the data lists, and the item buttons pass the same index to
 * CustomizationManager. BuildCustomizeView then wires the pieces into the components that switch
 * views, turn the hero and open the tabs. Everything is built first, and the canvas is switched
 * off at the end.
 */
#include <string>

#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/models/HeroModels.h"
#include "content/models/ModelBuilder.h"
#include "content/models/ZombieModels.h"
#include "content/progression/ProgressionContent.h"
#include "content/progression/ProgressionPanels.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/OpenCustomizeVarForCharacter.h"
#include "game/progression/RotateCharacterByCatomize.h"
#include "game/progression/ToCustomToMenuScript.h"

namespace hw {

namespace {

constexpr int kCustomizeSortingOrder = 10;
/// The stage lies far below the menu's own view.
const Vector3 kPlantStage{0.0f, -500.0f, 0.0f};
// 40 units to the side, while each camera stands only 3.6 units in front of its own hero, so the
// other hero falls well outside the picture.
const Vector3 kZombieStage{40.0f, -500.0f, 0.0f};
// Measured from the holder, not from the head joint. The head sits at 0.9 + 0.55 = 1.45, so hats
// rest 0.45 above it; moving either joint means moving this too.
const Vector3 kHeadTop{0.0f, 1.9f, 0.0f};
const Color kFrameDefault{0.35f, 0.38f, 0.32f};
const Color kFrameSelected{1.0f, 0.84f, 0.25f};
const Color kPanelFill{0.06f, 0.12f, 0.07f, 0.82f};

/// A plain picture of one colour, for the tab frames.
std::shared_ptr<const Sprite> FrameSprite(const std::string& name, Color color) {
  auto texture = std::make_shared<Texture2D>();
  texture->name = name;
  texture->width = texture->height = 4;
  const Color32 c = Color32::From(color);
  // 16 is the 4 by 4 pixels, each adding four bytes. Alpha is written as 255, so the frame is
  // opaque whatever alpha the colour has.
  for (int i = 0; i < 16; ++i) texture->rgba.insert(texture->rgba.end(), {c.r, c.g, c.b, std::uint8_t{255}});
  return Sprite::Create(texture, Rect(0.0f, 0.0f, 4.0f, 4.0f));
}

// Both heroes are framed by the same offsets from their stage: the camera stands in front on the
// +Z side and looks down slightly, from height 1.3 to 1.05.
GameObject* StageCamera(World& w, const std::string& name, Vector3 stage) {
  GameObject* g = w.CreateGameObject(name);
  g->transform()->SetPosition(stage + Vector3{0.0f, 1.3f, 3.6f});
  g->transform()->LookAt(stage + Vector3{0.0f, 1.05f, 0.0f});
  auto* camera = g->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = Color(0.16f, 0.3f, 0.2f);
  return g;
}

// The key holds the kind and the name but neither shape nor colour, so two hats with one name
// share a key; names should differ within a list. The prefix keeps a hat apart from glasses of the
// same name. The builder refers to the item without copying it, so it is valid only while the item
// lives.
std::shared_ptr<const Mesh> HatMesh(World& w, const CosmeticItem& item) {
  return w.Local<ModelMeshes>().Get("Hat:" + item.name, [&item] {
    MeshBuilder b;
    // Shapes are matched exactly. Whatever is neither "tall" nor "cap", an empty or misspelt shape
    // included, becomes a hat with a wide brim.
    if (item.shape == "tall") {
      b.Tube({0.0f, 0.02f, 0.0f}, 0.62f, 0.62f, 0.04f, item.color, 10).Tube({0.0f, 0.22f, 0.0f}, 0.38f, 0.38f, 0.4f, item.color, 10);
    } else if (item.shape == "cap") {
      b.Ball({0.0f, 0.05f, 0.0f}, {0.44f, 0.26f, 0.44f}, item.color, 8).Box({0.0f, 0.0f, 0.26f}, {0.34f, 0.03f, 0.2f}, item.color);
    } else {
      b.Tube({0.0f, 0.02f, 0.0f}, 0.8f, 0.8f, 0.04f, item.color, 10).Tube({0.0f, 0.13f, 0.0f}, 0.42f, 0.36f, 0.22f, item.color, 10);
    }
    return b.Build("Hat");
  });
}

std::shared_ptr<const Mesh> GlassesMesh(World& w, const CosmeticItem& item) {
  return w.Local<ModelMeshes>().Get("Glasses:" + item.name, [&item] {
    // A tube stands upright, as in the hats; the quarter turn about X makes the lenses face
    // forward.
    const Quaternion facing = Quaternion::Euler(90.0f, 0.0f, 0.0f);
    MeshBuilder b;
    // "shades" is a single bar. Any other shape gives two round lenses joined by a bridge.
    if (item.shape == "shades") {
      b.Box({0.0f, 0.0f, 0.0f}, {0.5f, 0.12f, 0.04f}, item.color);
    } else {
      b.Tube({-0.12f, 0.0f, 0.0f}, 0.17f, 0.17f, 0.03f, item.color, 10, facing)
          .Tube({0.12f, 0.0f, 0.0f}, 0.17f, 0.17f, 0.03f, item.color, 10, facing)
          .Box({0.0f, 0.0f, 0.0f}, {0.08f, 0.02f, 0.02f}, item.color);
    }
    return b.Build("Glasses");
  });
}

std::shared_ptr<const Mesh> ArmMesh(World& w, const CosmeticItem& item) {
  return w.Local<ModelMeshes>().Get("Arm:" + item.name, [&item] {
    MeshBuilder b;
    // "band" is a ring round the arm; any other shape, such as "glove", is drawn as a ball.
    if (item.shape == "band") b.Tube({}, 0.2f, 0.2f, 0.1f, item.color, 10);
    else b.Ball({}, {0.22f, 0.26f, 0.22f}, item.color, 8);
    return b.Build("ArmItem");
  });
}

/// The plant hero on its turntable, with its worn items under the manager.
CustomizationManager* BuildPlantHero(World& w, GameObject& holder, const Cosmetics& cosmetics) {
  const std::string key = "MenuPipwick";
  const HeroLookColors colors{{0.36f, 0.68f, 0.28f}, {0.42f, 0.76f, 0.32f}, {0.95f, 0.85f, 0.3f}, 1.0f};
  ModelPart(holder, "Body", HeroBodyMesh(w, key, HeroShape::PeaPod, colors));
  // Chest and head are nested joints, so positions below them add up. The worn items further down
  // hang from the holder instead and do not follow these joints if they move.
  GameObject* chest = ModelJoint(holder, "Chest", {0.0f, 0.9f, 0.0f});
  ModelPart(*chest, "ChestMesh", HeroChestMesh(w, key, HeroShape::PeaPod, colors));
  GameObject* head = ModelJoint(*chest, "Head", {0.0f, 0.55f, 0.0f});
  ModelPart(*head, "HeadMesh", HeroHeadMesh(w, key, HeroShape::PeaPod, colors));
  ModelPart(*head, "Snout", HeroSnoutMesh(w, key, HeroShape::PeaPod, colors), {0.0f, 0.2f, 0.38f});
  // Sits on the holder that also carries the models, so turning the holder turns the hero and its
  // items together.
  auto* manager = holder.AddComponent<CustomizationManager>();
  // Each list is filled in the order of the data, so hats[i] is the model of cosmetics.hats[i].
  // The item buttons rely on that, as do the loops for glasses and arms.
  for (size_t i = 0; i < cosmetics.hats.size(); ++i)
    manager->hats.push_back(ModelPart(holder, "Hat" + std::to_string(i), HatMesh(w, cosmetics.hats[i]), kHeadTop));
  for (size_t i = 0; i < cosmetics.glasses.size(); ++i)
    manager->glasses.push_back(
        ModelPart(holder, "Glasses" + std::to_string(i), GlassesMesh(w, cosmetics.glasses[i]), {0.0f, 1.62f, 0.3f}));
  for (size_t i = 0; i < cosmetics.arms.size(); ++i)
    manager->arms.push_back(ModelPart(holder, "Arm" + std::to_string(i), ArmMesh(w, cosmetics.arms[i]), {0.42f, 1.05f, 0.05f}));
  return manager;
}

// Places a button on a grid measured from the panel's top left corner. Column 1, row 1 gives 150 +
// 280 = 430 across and -70 - 100 = -170 down; the 260 by 80 buttons are 20 apart.
Button* ItemButton(GameObject& panel, const std::string& name, int column, int row, const std::string& label) {
  return MenuButton(panel, name, {0.0f, 1.0f}, {150.0f + 280.0f * static_cast<float>(column), -70.0f - 100.0f * static_cast<float>(row)},
                    {260.0f, 80.0f}, label, Color(0.3f, 0.45f, 0.6f));
}

/// One tab's panel of buttons: each item, none, and the next one.
GameObject* ItemPanel(GameObject& parent, const std::string& name, const std::vector<CosmeticItem>& items,
                      const std::function<void(int)>& set, const std::function<void()>& next) {
  const TogglePanelParts parts = TogglePanel(parent, name, {0.0f, 0.5f}, {580.0f, -60.0f}, {600.0f, 560.0f}, kPanelFill);
  GameObject* panel = parts.content;
  int row = 0;
  for (size_t i = 0; i < items.size(); ++i, ++row) {
    // The listener outlives this loop and this call, so it takes its own copies of the index and
    // of the setter.
    const int index = static_cast<int>(i);
    ItemButton(*panel, name + "Item" + std::to_string(i), 0, row, items[i].name)
        ->onClick.AddPersistentListener([set, index] { set(index); });
  }
  // -1 is the index for wearing nothing.
  ItemButton(*panel, name + "None", 1, 0, "Без предмета")->onClick.AddPersistentListener([set] { set(-1); });
  ItemButton(*panel, name + "Next", 1, 1, "Следующий")->onClick.AddPersistentListener(next);
  parts.shown->SetActive(false);
  // The buttons were put in parts.content, but parts.shown is the object to switch on and off, so
  // that is what the tabs receive.
  return parts.shown;
}

}  // namespace

// The order of the steps matters. The hero comes first because its manager is captured by the item
// buttons, and the cameras exist before the view component is given them. Only the button that
// opens the view goes on menuCanvas.
void BuildCustomizeView(World& w, GameObject& menuCanvas, const Cosmetics& cosmetics) {
  World::ConstructionScope scope(w);
  GameObject* stage = w.CreateGameObject("CustomizeStage");
  GameObject* plantHolder = w.CreateGameObject("PlantHolder", stage->transform());
  plantHolder->transform()->SetPosition(kPlantStage);
  CustomizationManager* manager = BuildPlantHero(w, *plantHolder, cosmetics);
  GameObject* zombieHolder = w.CreateGameObject("ZombieHolder", stage->transform());
  zombieHolder->transform()->SetPosition(kZombieStage);
  GameObject* hips = ModelJoint(*zombieHolder, "Hips", {0.0f, 0.95f, 0.0f});
  // The zombie gets no CustomizationManager here; the item buttons all act on the plant's.
  BuildZombieLook(*hips, nullptr, Color(0.45f, 0.35f, 0.25f), false, false);

  GameObject* plantsCamera = StageCamera(w, "PlantsCamera", kPlantStage);
  GameObject* zombiesCamera = StageCamera(w, "ZombiesCamera", kZombieStage);

  GameObject* canvas = FullScreenCanvas(w, kCustomizeCanvasName, kCustomizeSortingOrder);
  RectTransform* area = UiRect(*canvas, "RotateArea", {0.5f, 0.5f}, {}, {1920.0f, 1080.0f});
  area->Stretch();
  // Fully transparent, yet still an image, so the pointer has something to hit when dragging. The
  // area is created before the buttons, which places them above it.
  area->gameObject()->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.0f);
  auto* turn = area->gameObject()->AddComponent<RotateCharacterByCatomize>();
  // Turning the holder rather than the body carries the worn items round as well.
  turn->characterHolder = plantHolder->transform();
  UiLabel(*canvas, "CustomizeTitle", {0.5f, 1.0f}, {0.0f, -80.0f}, {900.0f, 90.0f}, "Кастомизация", 64.0f)->fontStyle =
      FontStyle::Bold;

  // On an object of its own: the view's canvas starts hidden, and the switch must run from the start.
  auto* views = w.CreateGameObject("CustomizeViews")->AddComponent<ToCustomToMenuScript>();
  views->toMenuButton = MenuButton(*canvas, "CustomizeBackButton", {0.0f, 1.0f}, {170.0f, -80.0f}, {260.0f, 84.0f},
                                   "Назад", Color(0.4f, 0.42f, 0.38f));
  views->castomizeNeedVarButton =
      MenuButton(*canvas, "SwitchHeroButton", {1.0f, 1.0f}, {-220.0f, -80.0f}, {360.0f, 84.0f}, "Растение / Зомби",
                 Color(0.22f, 0.45f, 0.70f));
  Button* edit = MenuButton(*canvas, "EditButton", {0.5f, 0.0f}, {0.0f, 110.0f}, {380.0f, 100.0f}, "Изменить");
  views->doCustomButton = edit;
  // The edit button goes in this list and the editing group in customizeUIElements below, so the
  // component can show one in place of the other.
  views->notCustomizeUIElements = {edit->gameObject()};
  // This one belongs to the menu's canvas, since the view's own canvas is off until it is opened.
  views->toCastomizeButton = MenuButton(menuCanvas, kCustomizeButtonName, {0.5f, 1.0f}, {0.0f, -640.0f}, {340.0f, 96.0f},
                                        "Кастомизация", Color(0.22f, 0.45f, 0.70f));
  views->plantsCamera = plantsCamera;
  views->zombiesCamera = zombiesCamera;
  // Without an object tagged MainCamera the field is left unset and the rest of the view is still
  // built.
  if (GameObject* main = w.FindWithTag("MainCamera")) views->menuCamera = main;
  views->menuCanvasObj = &menuCanvas;
  views->castomizeCanvasObj = canvas;
  // Only the plant's camera gets an animator; the zombie's stays where StageCamera put it.
  views->plantsCameraAnimator = plantsCamera->AddComponent<Animator>(TwoStateController("CustomizeCamera", "DoCustomBool", "Overview", "Close"));

  // The item editing: the tabs and their panels.
  GameObject* editing = UiRect(*canvas, "ItemEditing", {0.5f, 0.5f}, {}, {1920.0f, 1080.0f})->gameObject();
  editing->GetComponent<RectTransform>()->Stretch();
  views->customizeUIElements = {editing};
  auto* tabs = editing->AddComponent<OpenCustomizeVarForCharacter>();
  tabs->defaultRamka = FrameSprite("TabFrame", kFrameDefault);
  tabs->selectedRamka = FrameSprite("TabFrameSelected", kFrameSelected);
  // A tab's button on its frame, and the fields of the tab component they fill.
  struct TabButton {
    const char* name;
    const char* label;
    // Points at a field of the tabs component, as button does, so the loop below can fill all
    // eight fields by writing through the table.
    Ref<Image>* frame;
    Ref<Button>* button;
  };
  // The listeners copy this plain pointer and so refer to no local of this function. They do not
  // own the manager, which has to live as long as the buttons can be clicked.
  CustomizationManager* m = manager;
  GameObject* hatsPanel = ItemPanel(*editing, "HatsPanel", cosmetics.hats, [m](int i) { m->SetHat(i); }, [m] { m->NextHat(); });
  GameObject* glassesPanel =
      ItemPanel(*editing, "GlassesPanel", cosmetics.glasses, [m](int i) { m->SetGlasses(i); }, [m] { m->NextGlasses(); });
  GameObject* armsPanel = ItemPanel(*editing, "ArmsPanel", cosmetics.arms, [m](int i) { m->SetArms(i); }, [m] { m->NextArms(); });
  const TogglePanelParts tattoos =
      TogglePanel(*editing, "TattoosPanel", {0.0f, 0.5f}, {580.0f, -60.0f}, {600.0f, 560.0f}, kPanelFill);
  UiLabel(*tattoos.content, "TattoosSoon", {0.5f, 0.5f}, {}, {560.0f, 80.0f}, "Скоро", 40.0f);
  tattoos.shown->SetActive(false);
  tabs->hatsPanel = hatsPanel;
  // The names differ from the content: glasses use the appearance slot and arms the organics slot.
  // The table below has to pair its tabs the same way.
  tabs->appearancePanel = glassesPanel;
  tabs->organicsPanel = armsPanel;
  tabs->tattoosPanel = tattoos.shown;
  const TabButton tabButtons[] = {{"HatsTab", "Шляпы", &tabs->hatsRamka, &tabs->openHats},
                                   {"GlassesTab", "Очки", &tabs->apearanceRamka, &tabs->openAppearance},
                                   {"ArmsTab", "Руки", &tabs->organicsRamka, &tabs->openOrganics},
                                   {"TattoosTab", "Тату", &tabs->tattoosRamka, &tabs->openTattoos}};
  // The frames go down the left side at -200, -310, -420 and -530; at 96 high they are 14 apart.
  float y = -200.0f;
  for (const TabButton& tab : tabButtons) {
    // The frame is larger than the button placed on it, 220 by 96 against 200 by 80, so its colour
    // shows as a border of 10 at the sides and 8 above and below. White leaves the sprite's colour
    // unchanged.
    Image* frame = UiImage(*editing, std::string(tab.name) + "Frame", {0.0f, 1.0f}, {130.0f, y}, {220.0f, 96.0f}, Color::white());
    frame->sprite = tabs->defaultRamka;
    frame->raycastTarget = false;
    *tab.frame = frame;
    *tab.button = MenuButton(*frame->gameObject(), tab.name, {0.5f, 0.5f}, {}, {200.0f, 80.0f}, tab.label);
    y -= 110.0f;
  }
  MenuButton(*editing, "ResetButton", {0.0f, 0.0f}, {130.0f, 110.0f}, {220.0f, 80.0f}, "Сбросить", Color(0.62f, 0.25f, 0.2f))
      ->onClick.AddPersistentListener([m] { m->ResetAll(); });
  // The editing group is switched off separately from the canvas, so opening the canvas shows the
  // hero and the edit button first, without the tabs.
  editing->SetActive(false);
  canvas->SetActive(false);
}

}  // namespace hw
