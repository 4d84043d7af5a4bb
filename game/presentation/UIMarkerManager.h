#pragma once
// Keeps an interface marker over every registered world marker of the scene
// and pins it inside the screen: a marker `_margin` pixels from the border at
// most, hidden when its object is behind the camera, not shown, or of a type
// without settings. New world markers are searched for every
// `_updateInterval` seconds, not every frame.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/WorldObjectMarker.h"

namespace hw {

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
    Ref<RectTransform> rect;  ///< The interface marker's, found when first placed.
    // Whether the world marker's type has settings, as found for `type` (and `customType`) under
    // lookup `lookupVersion`: found again only when one of them changes.
    bool hasSettings = false;
    WorldObjectMarker::MarkerType type = WorldObjectMarker::MarkerType::Zombie;
    std::string customType;
    std::uint64_t lookupVersion = 0;
  };
  /// What every marker of a frame is placed by, found once a frame: the camera, the screen, and the
  /// parent rectangle the markers sit in, laid out once for all of them.
  struct Placement {
    const Camera* cam = nullptr;
    Camera::ScreenProjection projection;  ///< `cam`'s, when there is one.
    Vector2 screen;
    const Transform* parent = nullptr;
    bool direct = false;  ///< `parent` has a rectangle under a screen-space canvas, laid out in `layout`.
    RectTransform::Layout layout;
  };
  const MarkerSettings* SettingsFor(const std::string& type) const;
  bool HasSettings(Entry& entry, const WorldObjectMarker& marker) const;
  void BuildLookup();
  void FindNewMarkers();
  void Place(Entry& entry, Placement& placement);
  static void MoveTo(Entry& entry, GameObject& ui, Vector2 at, Placement& placement);

  std::map<std::string, MarkerSettings> lookup_;  ///< By lower-case type name.
  std::uint64_t lookupVersion_ = 0;               ///< Changes whenever lookup_ is built.
  std::vector<Entry> markers_;                    ///< In registration order.
  float _updateTimer = 0.0f;
  bool lookupBuilt_ = false;
};

}  // namespace hw
