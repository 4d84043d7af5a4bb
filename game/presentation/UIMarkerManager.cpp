#include "game/presentation/UIMarkerManager.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/AdvancedBillboardCanvas.h"
#include "game/presentation/WorldObjectMarker.h"

namespace hw {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

Vector2 UIMarkerManager::PinInsideScreen(Vector3 p, float width, float height, float margin) {
  // A screen narrower than two margins keeps the marker in its middle.
  const auto pin = [margin](float v, float size) {
    return size <= 2.0f * margin ? size * 0.5f : std::clamp(v, margin, size - margin);
  };
  return {pin(p.x, width), pin(p.y, height)};
}

void UIMarkerManager::Start() { BuildLookup(); }

void UIMarkerManager::BuildLookup() {
  lookup_.clear();
  // A later entry of the same name replaces an earlier one.
  for (const MarkerSettings& s : _markerSettings) lookup_[Lower(s.markerType)] = s;
  lookupBuilt_ = true;
  ++lookupVersion_;
}

const MarkerSettings* UIMarkerManager::SettingsFor(const std::string& type) const {
  const auto it = lookup_.find(Lower(type));
  return it == lookup_.end() ? nullptr : &it->second;
}

GameObject* UIMarkerManager::InterfaceMarkerOf(const WorldObjectMarker* worldMarker) const {
  for (const Entry& e : markers_) {
    if (e.key == worldMarker) return e.uiMarker.get();
  }
  return nullptr;
}

void UIMarkerManager::RegisterMarker(WorldObjectMarker* worldMarker) {
  if (!worldMarker) return;
  if (!lookupBuilt_) BuildLookup();
  for (const Entry& e : markers_) {
    if (e.key == worldMarker && e.worldMarker) return;
  }
  const MarkerSettings* settings = SettingsFor(worldMarker->GetMarkerType());
  if (!settings) return;
  if (!world().HasTemplate(settings->uiMarkerPrefab)) {
    log().Warning("UIMarkerManager: no interface marker template \"" + settings->uiMarkerPrefab + "\"");
    return;
  }
  GameObject* ui = world().Instantiate(settings->uiMarkerPrefab, _markersContainer ? _markersContainer.get() : transform());
  if (!ui) return;
  ui->SetActive(true);
  if (auto* image = ui->GetComponentInChildren<Image>(true)) image->color = settings->markerColor;
  markers_.push_back({worldMarker, worldMarker, ui});
}

void UIMarkerManager::UnregisterMarker(WorldObjectMarker* worldMarker) {
  for (auto it = markers_.begin(); it != markers_.end(); ++it) {
    if (it->key != worldMarker) continue;
    if (it->uiMarker) world().Destroy(it->uiMarker.get());
    markers_.erase(it);
    return;
  }
}

void UIMarkerManager::RefreshAllMarkers() {
  std::erase_if(markers_, [this](const Entry& e) {
    if (e.worldMarker) return false;
    if (e.uiMarker) world().Destroy(e.uiMarker.get());
    return true;
  });
}

void UIMarkerManager::FindNewMarkers() {
  // Nearly every marker a search finds is held already: asking RegisterMarker about each walked
  // the whole list once per marker.
  std::unordered_set<const WorldObjectMarker*> held;
  held.reserve(markers_.size());
  for (const Entry& e : markers_) {
    if (e.worldMarker) held.insert(e.key);
  }
  for (WorldObjectMarker* m : world().FindObjectsOfType<WorldObjectMarker>()) {
    if (!held.contains(m)) RegisterMarker(m);
  }
}

void UIMarkerManager::Update() {
  _updateTimer += world().time().deltaTime;
  if (_updateTimer >= _updateInterval) {
    _updateTimer = 0.0f;
    FindNewMarkers();
  }
  if (markers_.empty()) return;
  Placement placement;
  placement.cam = _camera && _camera->isActiveAndEnabled() ? _camera.get() : PlayerViewCamera(world());
  // Found once: the camera's pose is read up its chain of parents on every projection otherwise.
  if (placement.cam) placement.projection = placement.cam->Projection();
  const Screen& screen = world().Local<Screen>();
  placement.screen = {static_cast<float>(screen.width), static_cast<float>(screen.height)};
  for (Entry& e : markers_) Place(e, placement);
}

bool UIMarkerManager::HasSettings(Entry& e, const WorldObjectMarker& marker) const {
  const bool custom = marker._markerType == WorldObjectMarker::MarkerType::Custom;
  if (e.lookupVersion != lookupVersion_ || e.type != marker._markerType || (custom && e.customType != marker._customMarkerType)) {
    e.hasSettings = SettingsFor(marker.GetMarkerType()) != nullptr;
    e.type = marker._markerType;
    e.customType = custom ? marker._customMarkerType : std::string();
    e.lookupVersion = lookupVersion_;
  }
  return e.hasSettings;
}

void UIMarkerManager::Place(Entry& e, Placement& placement) {
  GameObject* ui = e.uiMarker.get();
  if (!ui) return;
  const WorldObjectMarker* marker = e.worldMarker.get();
  if (!marker || !marker->ShouldShowMarker() || !placement.cam) {
    ui->SetActive(false);
    return;
  }
  if (!HasSettings(e, *marker)) {
    ui->SetActive(true);
    return;
  }
  // Decided before switching: a marker behind the camera switched on and off again every frame
  // sent its components OnEnable and OnDisable and made the interface's hit test rebuild its lists.
  const Vector3 p = placement.projection.WorldToScreenPoint(marker->GetMarkerWorldPosition());
  ui->SetActive(p.z > 0.0f);
  if (p.z <= 0.0f) return;
  MoveTo(e, *ui, PinInsideScreen(p, placement.screen.x, placement.screen.y, _margin), placement);
}

void UIMarkerManager::MoveTo(Entry& e, GameObject& ui, Vector2 at, Placement& placement) {
  if (!e.rect) e.rect = ui.GetComponent<RectTransform>();
  RectTransform* rect = e.rect.get();
  if (!rect) return;
  // Markers share their parent, which placing them does not move: it is laid out once, not twice
  // for every marker up the whole chain of rectangles.
  const Transform* parent = ui.transform()->parent();
  if (parent != placement.parent) {
    placement.parent = parent;
    const RectTransform* parentRect = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
    // Under a canvas a marker is no root canvas, whatever it carries, so its parent places it.
    placement.direct = parentRect && parentRect->canvas() && parentRect->inScreenSpace();
    if (placement.direct) placement.layout = parentRect->ComputeLayout();
  }
  if (placement.direct) rect->SetScreenPositionIn(placement.layout, at);
  else rect->SetPosition({at.x, at.y, 0.0f});
}

}  // namespace hw
