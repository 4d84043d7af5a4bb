/*
 * Start hooks the button, if one is linked, to Open, which switches one way only: nothing here
 * brings the other panel back.
 */
#include "game/progression/OpenAppearanceForNeedCharacter.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/common/Presentation.h"

namespace hw {

void OpenAppearanceForNeedCharacter::Start() {
  if (button) button->onClick.AddListener([this] { Open(); });
}

void OpenAppearanceForNeedCharacter::Open() {
  SetObjectActive(appearancePanel.get(), true);
  SetObjectActive(nonAppearancePanel.get(), false);
}

}  // namespace hw
