#pragma once
// The wallet line of a scene: the cloud balance in decimal while the device is
// online and a user is signed in, "???" otherwise (the balance is still held,
// it is only not shown as if it were current). One per scene (`Instance`).
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace hw {

class CloudManager;

class UIManager : public Component {
 public:
  static constexpr const char* kUnknownText = "???";

  Ref<Text> coinsText;               ///< Editor.
  Ref<CloudManager> cloudManager;    ///< Found at start.

  static UIManager* Instance(const World& world);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Refreshes the line; the amount is read from the wallet, not from the argument.
  void UpdateCoinsText(int amount);

 private:
  bool isDuplicate_ = false;
  int coinsId_ = 0, onlineId_ = 0, loginId_ = 0;
};

}  // namespace hw
