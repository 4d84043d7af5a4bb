/*
 * Registers templates for damage numbers and map markers, builds the scene objects that spawn from
 * them, and attaches markers to zombies, gardens and tombstones. Templates are filed in the World
 * under names, and the number pool and marker settings hold only those names, so
 * RegisterPresentationTemplates has to run on the same World before anything is spawned. Zombie
 * markers also depend on a condition reader found by two strings, which must be spelled alike
 * where it is registered and where the marker asks for it.
 */
#include "content/presentation/PresentationContent.h"

#include "content/common/InterfaceParts.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/presentation/AdvancedBillboardCanvas.h"
#include "game/presentation/DamageTextManager.h"
#include "game/presentation/MarkerConditions.h"
#include "game/presentation/UIMarkerManager.h"
#include "game/presentation/WorldObjectMarker.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {

namespace {

/// Over the match interface, under pop-ups such as the death screen.
constexpr int kMarkersSortingOrder = 15;
/// The number's canvas in canvas units; at the default scale of 0.01 a unit a
/// number 6 units tall is about 36 pixels high on a 720-pixel screen at any distance.
constexpr float kNumberFontSize = 6.0f;
const Vector2 kNumberSize{20.0f, 8.0f};
const Vector2 kMarkerSize{22.0f, 22.0f};

const Color kZombieMarkerColor{0.95f, 0.25f, 0.2f};
const Color kTombstoneMarkerColor{0.6f, 0.6f, 0.65f};
const Color kGardenMarkerColor{0.35f, 0.9f, 0.35f};

void RegisterNumber(World& world) {
  world.RegisterTemplate(kDamageNumberTemplate, [](GameObject& root) {
    root.AddComponent<RectTransform>()->sizeDelta = kNumberSize;
    auto* canvas = root.AddComponent<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    canvas->sortingOrder = 30;
    auto* number = root.AddComponent<AdvancedBillboardCanvas>();
    // The label is as large as the canvas and centred in it. With wrapping off below, a long
    // number stays on one line instead of breaking.
    RectTransform* label = UiRect(root, "Label", {0.5f, 0.5f}, {}, kNumberSize);
    auto* text = label->gameObject()->AddComponent<Text>();
    text->fontSize = kNumberFontSize;
    text->alignment = TextAlignment::Center;
    text->fontStyle = FontStyle::Bold;
    text->enableWordWrapping = false;
    text->raycastTarget = false;
    number->text = text;
    // Comes last because the layer is set on the children that exist at the time; a child added
    // afterwards would keep its own layer.
    root.SetLayerRecursively(Layers::UI);
  });
}

// The three kinds share one shape and differ only in name here. Their colours come from the
// settings in BuildPresentation.
void RegisterMarker(World& world, const char* name) {
  world.RegisterTemplate(name, [](GameObject& root) {
    auto* rect = root.AddComponent<RectTransform>();
    rect->sizeDelta = kMarkerSize;
    auto* image = root.AddComponent<Image>();
    // Markers lie over the interface, so they must not catch clicks meant for what is under them.
    image->raycastTarget = false;
    Image* tip = UiImage(root, "Tip", {0.5f, 0.5f}, {}, {10.0f, 10.0f}, Color(1.0f, 1.0f, 1.0f, 0.9f));
    tip->raycastTarget = false;
  });
}

// The reader has three answers: no value when the owner has no ZombieHealth, otherwise true or
// false. A missing component is thus kept apart from a dead zombie.
void RegisterConditions(World& world) {
  world.Local<MarkerConditions>().Register("ZombieHealth", "isAlive", [](const GameObject& owner) -> std::optional<bool> {
    const auto* health = owner.GetComponent<ZombieHealth>();
    if (!health) return std::nullopt;
    return health->isAlive;
  });
}

// Sets no condition, so gardens and tombstones keep the component's defaults, unlike zombies.
void AddMarker(GameObject& root, WorldObjectMarker::MarkerType type, float yOffset) {
  auto* marker = root.AddComponent<WorldObjectMarker>();
  marker->_markerType = type;
  marker->_yOffset = yOffset;
}

}  // namespace

void RegisterPresentationTemplates(World& world) {
  RegisterNumber(world);
  RegisterMarker(world, kZombieMarkerTemplate);
  RegisterMarker(world, kTombstoneMarkerTemplate);
  RegisterMarker(world, kGardenMarkerTemplate);
  RegisterConditions(world);
}

void BuildPresentation(World& w) {
  GameObject* root = w.CreateGameObject("Presentation");
  GameObject* pool = w.CreateGameObject("DamageTextManager", root->transform());
  pool->AddComponent<DamageTextManager>()->numberPrefab = kDamageNumberTemplate;

  GameObject* canvas = w.CreateGameObject("MarkersCanvas", root->transform());
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>()->sortingOrder = kMarkersSortingOrder;
  RectTransform* container = UiRect(*canvas, kMarkersContainerName, {0.5f, 0.5f}, {}, {});
  // The container is created with no size and takes its extent from the canvas here.
  container->Stretch();
  auto* markers = canvas->AddComponent<UIMarkerManager>();
  markers->_markersContainer = container->transform();
  // Each row ties a marker type's name to a template and a tint. A new kind needs a row here and a
  // template registered under the same constant.
  markers->_markerSettings = {{"Zombie", kZombieMarkerTemplate, kZombieMarkerColor},
                              {"Tombstone", kTombstoneMarkerTemplate, kTombstoneMarkerColor},
                              {"Garden", kGardenMarkerTemplate, kGardenMarkerColor}};
  canvas->SetLayerRecursively(Layers::UI);
}

void AddZombieMarker(GameObject& root) {
  auto* marker = root.AddComponent<WorldObjectMarker>();
  marker->_markerType = WorldObjectMarker::MarkerType::Zombie;
  // Over the head, clear of the body and above where its damage numbers rise.
  marker->_yOffset = 3.1f;
  // Gone from the screen the moment the zombie dies, not when its body is removed.
  marker->_useCustomCondition = true;
  // The condition is read from the marked object itself, so ZombieHealth has to sit on this root
  // and not on a child.
  marker->_conditionObject = &root;
  marker->_conditionComponentName = "ZombieHealth";
  marker->_conditionFieldName = "isAlive";
}

void AddGardenMarker(GameObject& root) { AddMarker(root, WorldObjectMarker::MarkerType::Garden, 2.0f); }

void AddTombstoneMarker(GameObject& root) { AddMarker(root, WorldObjectMarker::MarkerType::Tombstone, 2.0f); }

}  // namespace hw
