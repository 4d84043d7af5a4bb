#pragma once
// Opening an offscreen game view for tests, and judging pictures by colour
// regions rather than exact pixels (drivers differ in the last bit).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "render/DemoScene.h"
#include "render/GameView.h"
#include "render/Picture.h"

namespace hw::test {

/// A view on SDL's offscreen driver unless the environment chose a driver (Xvfb runs).
/// A missing GL context fails the test with the reason: it never passes silently.
inline std::unique_ptr<render::GameView> OpenTestView(int width = 320, int height = 240) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  render::GameViewSettings settings;
  settings.window.width = width;
  settings.window.height = height;
  settings.window.vsync = false;
  std::string error;
  auto view = render::GameView::Open(settings, error);
  EXPECT_NE(view, nullptr) << "no window or OpenGL context for the render tests: " << error;
  return view;
}

struct PixelRect {
  int x0, y0, x1, y1;  ///< Top-left inclusive, bottom-right exclusive, in picture rows (top first).
};

inline int CountPixels(const render::Picture& img, PixelRect r, const std::function<bool(Color32)>& match) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      if (match(img.At(x, y))) ++n;
  return n;
}

inline PixelRect Around(int x, int y, int half) { return {x - half, y - half, x + half + 1, y + half + 1}; }
inline PixelRect Whole(const render::Picture& img) { return {0, 0, img.width(), img.height()}; }

/// A colour whose `channel` (0 r, 1 g, 2 b) clearly leads the other two.
inline std::function<bool(Color32)> Mostly(int channel) {
  return [channel](Color32 c) {
    const int v[3] = {c.r, c.g, c.b};
    const int lead = v[channel];
    return lead > 60 && lead > v[(channel + 1) % 3] + 40 && lead > v[(channel + 2) % 3] + 40;
  };
}

/// A left-button mouse event (motion, down or up) at window pixels, top row 0.
inline SDL_Event MouseEvent(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

using render::AddShape;

}  // namespace hw::test
