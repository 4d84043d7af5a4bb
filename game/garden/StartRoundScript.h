#pragma once
// Marks the object that holds the round's start interface; it has no behaviour.
#include "engine/core/Component.h"

namespace hw {

class StartRoundScript : public Component {};

}  // namespace hw
