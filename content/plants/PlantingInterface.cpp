/*
 * Builds the planting panel and its marker in a map's canvas, and links them to a hero's
 * PlantSystem. The two halves share no pointers: BuildPlantingPanel gives its objects fixed names,
 * and AddPlantSystem later finds them by those names. The panel must therefore be built before the
 * hero is linked, and a name changed on one side must change on the other. Both the marker and the
 * panel start inactive.
 */
#include "content/plants/PlantingInterface.h"

#include <string>

#include "content/common/InterfaceParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/plants/PlantSystem.h"

namespace hw {

namespace {

constexpr float kKindButtonSize = 120.0f;
constexpr float kKindGap = 12.0f;

// A two-state animator driven by one bool. Showing blends in over 0.15 s, while hiding takes
// showSeconds, so the panel with 0.5 fades out more slowly than the marker with 0.3.
std::shared_ptr<AnimatorController> BoolController(const std::string& name, const std::string& parameter, float showSeconds) {
  auto c = AnimatorController::Create(name);
  c->AddBool(parameter);
  c->AddState("Off", AnimationClip::Create(name + "Off", showSeconds));
  c->AddState("On", AnimationClip::Create(name + "On", 1.0f, true));
  c->AddTransition("Off", "On").If(parameter).Duration(0.15f);
  c->AddTransition("On", "Off").IfNot(parameter).Duration(showSeconds);
  return c;
}


}  // namespace

void BuildPlantingPanel(GameObject& canvas, const PlantTunables& tunables) {
  Image* marker = UiImage(canvas, kPlantMarkerName, {0.5f, 0.5f}, {}, {110.0f, 110.0f}, Color(0.35f, 0.8f, 0.35f));
  marker->gameObject()->AddComponent<Button>();
  marker->gameObject()->AddComponent<Animator>(BoolController("PlantMarker", "IsVisible", 0.3f));
  UiLabel(*marker->gameObject(), "MarkerLabel", {0.5f, 0.5f}, {}, {100.0f, 40.0f}, "PLANT", 26.0f);
  marker->gameObject()->SetActive(false);

  const int kinds = static_cast<int>(tunables.kinds.size());
  const int perRow = 6;
  // Six columns of 120 plus a gap of 12, and one more gap at the edge, make 804.
  const float width = perRow * (kKindButtonSize + kKindGap) + kKindGap;
  // Integer division rounded up: 6 kinds give 11 / 6 = 1 row, 7 give 12 / 6 = 2, and none give 0.
  // Each row takes 172, of which 40 is room for the name under the button, and 170 is kept for the
  // controls below.
  const int rows = (kinds + perRow - 1) / perRow;
  const float height = rows * (kKindButtonSize + 40.0f + kKindGap) + 170.0f;
  Image* panel = UiImage(canvas, kPlantingPanelName, {0.5f, 0.5f}, {}, {width, height}, Color(0.08f, 0.12f, 0.06f, 0.85f));
  panel->gameObject()->AddComponent<Animator>(BoolController("PlantingPanel", "IsOpen", 0.5f));
  for (int i = 0; i < kinds; ++i) {
    // Positions are measured from the panel's centre. The first column lies at -402 + 12 + 60 =
    // -330 and the sixth at 330, so a full row is centred.
    const float x = -width / 2 + kKindGap + (i % perRow) * (kKindButtonSize + kKindGap) + kKindButtonSize / 2;
    const float y = height / 2 - 40.0f - (i / perRow) * (kKindButtonSize + 40.0f + kKindGap) - kKindButtonSize / 2;
    const PlantKindData& k = tunables.kinds[static_cast<size_t>(i)];
    // The index in the name is what AddPlantSystem searches by, so the numbers must run from 0
    // without a gap.
    Image* icon = UiImage(*panel->gameObject(), "PlantKind" + std::to_string(i), {0.5f, 0.5f}, {x, y},
                          {kKindButtonSize, kKindButtonSize}, k.color);
    icon->gameObject()->AddComponent<Button>();
    icon->gameObject()->AddComponent<Animator>(BoolController("PlantIcon", "IsSelected", 0.2f));
    UiLabel(*icon->gameObject(), "Count", {0.5f, 0.5f}, {}, {kKindButtonSize, 50.0f}, "0", 40.0f);
    UiLabel(*icon->gameObject(), "Name", {0.5f, 0.0f}, {0.0f, -20.0f}, {kKindButtonSize + kKindGap, 30.0f}, k.name, 16.0f);
  }
  UiLabel(*panel->gameObject(), "PlantNameText", {0.5f, 0.0f}, {0.0f, 110.0f}, {width - 40.0f, 40.0f}, PlantSystem::kNoNameText, 30.0f);
  // Anchored to the bottom edge. Centres at -110 and 110 with a width of 200 leave 20 between the
  // two buttons.
  Image* confirm = UiImage(*panel->gameObject(), kSelectPlantButtonName, {0.5f, 0.0f}, {-110.0f, 50.0f}, {200.0f, 64.0f},
                           Color(0.3f, 0.7f, 0.3f));
  confirm->gameObject()->AddComponent<Button>();
  UiLabel(*confirm->gameObject(), "Label", {0.5f, 0.5f}, {}, {190.0f, 50.0f}, "Посадить", 28.0f);
  Image* close = UiImage(*panel->gameObject(), kClosePlantingButtonName, {0.5f, 0.0f}, {110.0f, 50.0f}, {200.0f, 64.0f},
                         Color(0.6f, 0.25f, 0.2f));
  close->gameObject()->AddComponent<Button>();
  UiLabel(*close->gameObject(), "Label", {0.5f, 0.5f}, {}, {190.0f, 50.0f}, "Close", 28.0f);
  panel->gameObject()->SetActive(false);
}

void AddPlantSystem(GameObject& heroRoot, Camera* heroCamera) {
  World& w = heroRoot.world();
  auto* system = heroRoot.AddComponent<PlantSystem>();
  system->mainCamera = heroCamera;
  // The panel starts inactive, so the search has to include inactive objects. Without a panel the
  // hero still has the system and its camera, but no links to an interface.
  GameObject* panel = w.FindIncludingInactive(kPlantingPanelName);
  if (!panel) return;
  system->plantingPanel = panel;
  system->plantingPanelAnimator = panel->GetComponent<Animator>();
  // The count of kinds is not passed in; the loop stops at the first missing number.
  for (int i = 0;; ++i) {
    Transform* kind = panel->transform()->Find("PlantKind" + std::to_string(i));
    if (!kind) break;
    system->plantButtons.push_back(kind->gameObject()->GetComponent<Button>());
    system->iconAnimators.push_back(kind->gameObject()->GetComponent<Animator>());
    Transform* count = kind->Find("Count");
    // A missing label still adds an entry, null here and an empty string for the name, so that all
    // four lists keep the same index for the same kind.
    system->plantsCountTexts.push_back(count ? count->gameObject()->GetComponent<Text>() : nullptr);
    Transform* name = kind->Find("Name");
    system->plantsNames.push_back(name ? name->gameObject()->GetComponent<Text>()->text : std::string());
  }
  if (Transform* t = panel->transform()->Find("PlantNameText")) system->plantsNamesText = t->gameObject()->GetComponent<Text>();
  if (Transform* t = panel->transform()->Find(kSelectPlantButtonName)) system->selectThisPlantButton = t->gameObject()->GetComponent<Button>();
  if (Transform* t = panel->transform()->Find(kClosePlantingButtonName)) system->closeButton = t->gameObject()->GetComponent<Button>();
  // The marker is linked as a whole object, not as its Button, and is looked up in the world
  // because it sits beside the panel, not under it.
  system->openMenuPlantButton = w.FindIncludingInactive(kPlantMarkerName);
}

}  // namespace hw
