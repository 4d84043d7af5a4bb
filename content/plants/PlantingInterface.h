#pragma once
// The hero's planting interface in a map's canvas: the marker button that
// floats over the nearest pot and the planting panel (one button per plant
// kind with its seed count, the chosen plant's name, confirm and close), and
// the hero's PlantSystem that drives them.
//
//   PlantMarkerButton        Image, Button, Animator (bool "IsVisible"), label "PLANT"
//   PlantingPanel            Image, Animator (bool "IsOpen"), inactive when closed
//   ├ PlantKind<i>           Image, Button, Animator (bool "IsSelected"), child label "Count" and "Name"
//   ├ PlantNameText          the chosen plant's name
//   ├ SelectPlantButton      confirm
//   └ ClosePlantingButton    "Close"
#include "content/plants/PlantKindData.h"

namespace hw {

class Camera;
class GameObject;

inline constexpr const char* kPlantMarkerName = "PlantMarkerButton";
inline constexpr const char* kPlantingPanelName = "PlantingPanel";
inline constexpr const char* kSelectPlantButtonName = "SelectPlantButton";
inline constexpr const char* kClosePlantingButtonName = "ClosePlantingButton";

/// Builds the marker and the panel under `canvas`, one button per plant kind of `tunables`.
void BuildPlantingPanel(GameObject& canvas, const PlantTunables& tunables);
/// Adds the planting system to a hero and links the map's panel, when the map has one.
void AddPlantSystem(GameObject& heroRoot, Camera* heroCamera);

}  // namespace hw
