#pragma once
// The window's drawable size as one World sees it, reached as world.Local<Screen>().
// The window writes it when it opens or is resized; headless it keeps the defaults.
namespace hw {

struct Screen {
  int width = 1280;   ///< Pixels. [Limit: >= 1]
  int height = 720;   ///< Pixels. [Limit: >= 1]
  float dpi = 96.0f;  ///< [Limit: > 0]
  bool fullScreen = false;

  /// Sizes below one pixel become one pixel.
  void SetResolution(int w, int h, bool full) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
    fullScreen = full;
  }
  float aspect() const { return static_cast<float>(width) / static_cast<float>(height); }
};

}  // namespace hw
