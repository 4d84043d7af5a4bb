#pragma once
// A button that grants a fixed number of coins through the cloud wallet.
#include "engine/core/Component.h"

namespace hw {

class CoinButton : public Component {
 public:
  int coinsToAdd = 100;

  /// Bound to the button's click.
  void AddCoins();
};

}  // namespace hw
