#pragma once
// Shows a CoinsController's amount in a text, every frame.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"

namespace hw {

class TextCoinsScript : public Component {
 public:
  Ref<Text> text;                        ///< Editor.
  Ref<CoinsController> coinsController;  ///< Editor.

  void Update() override;
};

}  // namespace hw
