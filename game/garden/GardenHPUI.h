#pragma once
// Marks the garden's health display; the bar itself is driven by GardenHealth.
#include "engine/core/Component.h"

namespace hw {

class GardenHPUI : public Component {};

}  // namespace hw
