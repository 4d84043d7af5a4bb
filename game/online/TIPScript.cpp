#include "game/online/TIPScript.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace hw {

void TIPScript::Start() {
  // Without tips there is nothing to pick; drawing would still move the generator.
  if (tipInfoStrings.empty()) return;
  chosen_ = world().random().Range(0, static_cast<int>(tipInfoStrings.size()));
  if (nameTipInfoText) {
    if (chosen_ == 0 || chosen_ == 1) nameTipInfoText->SetText("Zombies");
    else if (chosen_ == 2 || chosen_ == 3) nameTipInfoText->SetText("Plants");
  }
  if (tipInfoText) tipInfoText->SetText(tipInfoStrings[static_cast<size_t>(chosen_)]);
}

}  // namespace hw
