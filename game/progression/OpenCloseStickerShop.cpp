/*
 * Start hides the shop and hooks whichever of the two buttons are linked; each handler plays its
 * sound and then sets both canvases to opposite states.
 */
#include "game/progression/OpenCloseStickerShop.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/common/Presentation.h"

namespace hw {

void OpenCloseStickerShop::Start() {
  // Only the shop's canvas is set here; the menu's keeps its scene state until the first press.
  SetObjectActive(canvasStickerShop.get(), false);
  if (openButton) openButton->onClick.AddListener([this] { OpenStickerShop(); });
  if (closeButton) closeButton->onClick.AddListener([this] { CloseStickerShop(); });
}

void OpenCloseStickerShop::OpenStickerShop() {
  PlayAudio(audioSource.get(), audioClipEnter);
  SetObjectActive(canvasMenu.get(), false);
  SetObjectActive(canvasStickerShop.get(), true);
}

void OpenCloseStickerShop::CloseStickerShop() {
  PlayAudio(audioSource.get(), audioClipExit);
  SetObjectActive(canvasMenu.get(), true);
  SetObjectActive(canvasStickerShop.get(), false);
}

}  // namespace hw
