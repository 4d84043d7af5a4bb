/*
 * Supplies a world object's marker with its type name, visibility and position, and ties its
 * registration with the manager to the span from Start to OnDestroy.
 */
#include "game/presentation/WorldObjectMarker.h"

#include "engine/core/World.h"
#include "game/presentation/MarkerConditions.h"
#include "game/presentation/UIMarkerManager.h"

namespace hw {

const char* WorldObjectMarker::TypeName(MarkerType type) {
  switch (type) {
    case MarkerType::Zombie: return "Zombie";
    case MarkerType::Tombstone: return "Tombstone";
    case MarkerType::Garden: return "Garden";
    case MarkerType::Chest: return "Chest";
    case MarkerType::NPC: return "NPC";
    case MarkerType::Custom: return "Custom";
  }
  return "Custom";
}

std::string WorldObjectMarker::GetMarkerType() const {
  return _markerType == MarkerType::Custom ? _customMarkerType : TypeName(_markerType);
}

// A false _showMarker wins and the condition is not read. A condition that yields no value counts
// as false and hides the marker, while a missing condition object leaves it shown.
bool WorldObjectMarker::ShouldShowMarker() const {
  if (!_showMarker) return false;
  if (_useCustomCondition && _conditionObject) {
    if (!conditions_) conditions_ = world().TryLocal<MarkerConditions>();
    const std::optional<bool> value =
        conditions_ ? conditions_->Read(*_conditionObject, _conditionComponentName, _conditionFieldName, conditionLookup_)
                    : std::nullopt;
    return value.value_or(false);
  }
  return true;
}

Vector3 WorldObjectMarker::GetMarkerWorldPosition() const { return transform()->position() + Vector3::up() * _yOffset; }

void WorldObjectMarker::Start() {
  // A manager already set is kept; the scene search only fills an empty reference, and OnDestroy
  // then unregisters from that same manager.
  if (!_markerManager) _markerManager = world().FindObjectOfType<UIMarkerManager>();
  if (_markerManager) _markerManager->RegisterMarker(this);
}

void WorldObjectMarker::OnDestroy() {
  if (_markerManager) _markerManager->UnregisterMarker(this);
}

}  // namespace hw
