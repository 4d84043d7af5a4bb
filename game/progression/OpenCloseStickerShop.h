#pragma once
// Switches between the menu's canvas and the sticker shop's, with a sound
// each way. The shop starts hidden.
#include "engine/core/Component.h"

namespace hw {

class AudioClip;
class AudioSource;
class Button;
class GameObject;

class OpenCloseStickerShop : public Component {
 public:
  Ref<GameObject> canvasMenu;
  Ref<GameObject> canvasStickerShop;
  Ref<Button> openButton;
  Ref<Button> closeButton;
  Ref<AudioSource> audioSource;
  const AudioClip* audioClipEnter = nullptr;
  const AudioClip* audioClipExit = nullptr;

  void Start() override;
  void OpenStickerShop();
  void CloseStickerShop();
};

}  // namespace hw
