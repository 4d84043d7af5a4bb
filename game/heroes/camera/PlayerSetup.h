#pragma once
// Strips the copy of another player's hero down to what a remote copy needs:
// its network view, the relay's transform synchroniser and the look. Every
// other behaviour is switched off (remote calls still reach them), its camera
// and listener go quiet and its interface is hidden. Alone, or on the owning
// client, it does nothing.
#include "engine/core/Component.h"

namespace hw {

class PlayerSetup : public Component {
 public:
  void Start() override;

  /// Whether `c` is a behaviour that a remote copy switches off.
  static bool IsStrippedOnRemoteCopy(const Component& c);

 private:
  void DisableBehaviours();
  void SilenceCameraAndListener();
  void HideCanvases();
};

}  // namespace hw
