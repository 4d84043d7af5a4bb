#pragma once
// Keeps an interface marker over every registered world marker of the scene
// and pins it inside the screen: a marker `_margin` pixels from the border at
// most, hidden when its object is behind the camera, not shown, or of a type
// without settings. New world markers are searched for every
// `_updateInterval` seconds, not every frame.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class Camera;
class WorldObjectMarker;

struct MarkerSettings {
  std::string markerType;      ///< Type name, matched without regard to case.
  std::string uiMarkerPrefab;  ///< Template of the interface marker.
  Color markerColor = Color::white();
};

class UIMarkerManager : public Component {
 public:
  Ref<Camera> _camera;                 ///< Empty or off: the camera the player looks through.
  float _margin = 50.0f;               ///< Pixels kept from the screen border.
  std::vector<MarkerSettings> _markerSettings;
  Ref<Transform> _markersContainer;    ///< Parent of the interface markers.
  float _updateInterval = 0.1f;        ///< Seconds between two searches. [Limit: > 0]

  void RegisterMarker(WorldObjectMarker* worldMarker);
  void UnregisterMarker(WorldObjectMarker* worldMarker);
  /// Forgets the entries whose world object is gone.
  void RefreshAllMarkers();

  /// The interface marker of `worldMarker`; null when it has none.
  GameObject* InterfaceMarkerOf(const WorldObjectMarker* worldMarker) const;
  int registeredCount() const { return static_cast<int>(markers_.size()); }

  /// Where a marker goes for a projected screen point inside a screen of
  /// `width` x `height` pixels: each coordinate held `margin` pixels inside.
  static Vector2 PinInsideScreen(Vector3 screenPoint, float width, float height, float margin);

  void Start() override;
  void Update() override;

 private:
  struct Entry {
    WorldObjectMarker* key = nullptr;
    Ref<WorldObjectMarker> worldMarker;
    Ref<GameObject> uiMarker;
  };
  const MarkerSettings* SettingsFor(const std::string& type) const;
  void BuildLookup();
  void FindNewMarkers();
  void Place(Entry& entry, const Camera* cam);

  std::map<std::string, MarkerSettings> lookup_;  ///< By lower-case type name.
  std::vector<Entry> markers_;                    ///< In registration order.
  float _updateTimer = 0.0f;
  bool lookupBuilt_ = false;
};

}  // namespace hw
