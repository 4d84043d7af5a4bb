#pragma once
// The menu's local coin counter, apart from the cloud wallet: the sticker shop
// spends from `coins` directly. It is kept in the preference store under
// "coins": Save() writes the amount there and the next scene starts from it
// (the editor value is the starting amount of a fresh installation).
#include "engine/core/Component.h"

namespace hw {

class CoinsController : public Component {
 public:
  static constexpr const char* kPrefsKey = "coins";

  int coins = 0;  ///< Editor: the starting amount.

  void Awake() override;
  void Save();
};

}  // namespace hw
