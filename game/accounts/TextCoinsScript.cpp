/*
 * Copies the controller's coin count into the text, skipping frames where either reference is
 * unset.
 */
#include "game/accounts/TextCoinsScript.h"

#include <string>

namespace hw {

void TextCoinsScript::Update() {
  if (text && coinsController) text->SetText(std::to_string(coinsController->coins));
}

}  // namespace hw
