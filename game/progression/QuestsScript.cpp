#include "game/progression/QuestsScript.h"

#include "engine/ui/Image.h"
#include "game/common/Presentation.h"

namespace hw {

void QuestsScript::Start() { questProgressFloat = 1.0f; }

void QuestsScript::Update() {
  // A target of 0 or less would divide by zero; such a quest shows as done.
  questProgressFloat = questNeedScore > 0.0f ? currentScore / questNeedScore : 1.0f;
  SetFillAmount(fillAmountBar.get(), questProgressFloat);
}

void QuestsScript::AddScore() { currentScore += 1.0f; }

}  // namespace hw
