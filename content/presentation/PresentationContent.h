#pragma once
// The floating damage numbers and the screen-edge markers of a match scene:
// the number template, the interface marker templates (zombie, tombstone,
// garden), and the scene's number pool and marker manager with its canvas.
//
//   DamageNumber (world-space Canvas, AdvancedBillboardCanvas)
//   └ Label                           Text, outlined, centred
//   <Kind>Marker (RectTransform, Image tinted by the manager)
//   └ Tip                             Image: a small dot above the arrow
//
//   Presentation (scene)
//   ├ DamageTextManager               the pool, "DamageNumber"
//   └ MarkersCanvas (overlay)         UIMarkerManager, MarkersContainer
#include <string>

namespace hw {

class GameObject;
class World;

inline constexpr const char* kDamageNumberTemplate = "DamageNumber";
inline constexpr const char* kZombieMarkerTemplate = "ZombieMarker";
inline constexpr const char* kTombstoneMarkerTemplate = "TombstoneMarker";
inline constexpr const char* kGardenMarkerTemplate = "GardenMarker";
inline constexpr const char* kMarkersContainerName = "MarkersContainer";

/// Registers the number and marker templates and the marker conditions readers.
void RegisterPresentationTemplates(World& world);
/// Builds the scene's number pool and marker manager.
void BuildPresentation(World& world);

/// Marks `root` for the screen-edge markers; a zombie's marker shows while it lives.
void AddZombieMarker(GameObject& root);
void AddGardenMarker(GameObject& root);
void AddTombstoneMarker(GameObject& root);

}  // namespace hw
