#include "game/presentation/UIMarkerManager.h"

#include <algorithm>
#include <cctype>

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
  for (WorldObjectMarker* m : world().FindObjectsOfType<WorldObjectMarker>()) RegisterMarker(m);
}

void UIMarkerManager::Update() {
  _updateTimer += world().time().deltaTime;
  if (_updateTimer >= _updateInterval) {
    _updateTimer = 0.0f;
    FindNewMarkers();
  }
  const Camera* cam = _camera && _camera->isActiveAndEnabled() ? _camera.get() : PlayerViewCamera(world());
  for (Entry& e : markers_) Place(e, cam);
}

void UIMarkerManager::Place(Entry& e, const Camera* cam) {
  GameObject* ui = e.uiMarker.get();
  if (!ui) return;
  const WorldObjectMarker* marker = e.worldMarker.get();
  if (!marker || !marker->ShouldShowMarker() || !cam) {
    ui->SetActive(false);
    return;
  }
  if (!SettingsFor(marker->GetMarkerType())) {
    ui->SetActive(true);
    return;
  }
  // Decided before switching: a marker behind the camera switched on and off again every frame
  // sent its components OnEnable and OnDisable and made the interface's hit test rebuild its lists.
  const Vector3 p = cam->WorldToScreenPoint(marker->GetMarkerWorldPosition());
  ui->SetActive(p.z > 0.0f);
  if (p.z <= 0.0f) return;
  const Screen& screen = world().Local<Screen>();
  const Vector2 at = PinInsideScreen(p, static_cast<float>(screen.width), static_cast<float>(screen.height), _margin);
  if (auto* rect = ui->GetComponent<RectTransform>()) rect->SetPosition({at.x, at.y, 0.0f});
}

}  // namespace hw
