#pragma once
// Marks a world object (a zombie, a tombstone, the garden...) for the
// screen-edge markers of the scene's UIMarkerManager: it registers itself when
// it starts and unregisters when it goes. Whether it shows can hang on a flag
// of another component, named in the scene (see MarkerConditions).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "game/presentation/MarkerConditions.h"

namespace hw {

class UIMarkerManager;

class WorldObjectMarker : public Component {
 public:
  enum class MarkerType { Zombie = 0, Tombstone = 1, Garden = 2, Chest = 3, NPC = 4, Custom = 5 };

  MarkerType _markerType = MarkerType::Zombie;
  std::string _customMarkerType;   ///< The type name used with Custom.
  float _yOffset = 1.0f;           ///< Units above the object's origin.
  bool _showMarker = true;
  bool _useCustomCondition = false;
  Ref<GameObject> _conditionObject;
  std::string _conditionComponentName;
  std::string _conditionFieldName;
  Ref<UIMarkerManager> _markerManager;

  /// The type name the manager's settings are looked up by.
  std::string GetMarkerType() const;
  bool ShouldShowMarker() const;
  Vector3 GetMarkerWorldPosition() const;
  void SetShowMarker(bool show) { _showMarker = show; }
  void SetMarkerType(MarkerType type) { _markerType = type; }
  void SetCustomMarkerType(const std::string& customType) { _customMarkerType = customType; }
  void SetYOffset(float offset) { _yOffset = offset; }

  static const char* TypeName(MarkerType type);

  void Start() override;
  void OnDestroy() override;

 private:
  // The condition's reader, looked up once rather than on every frame's read (a World's locals stay
  // for its life, so the pointer is kept once found).
  mutable const MarkerConditions* conditions_ = nullptr;
  mutable MarkerConditions::Lookup conditionLookup_;
};

}  // namespace hw
