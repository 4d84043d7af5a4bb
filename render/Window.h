#pragma once
// An SDL window with an OpenGL 3.3 core context. Where there is no display it
// opens on SDL's offscreen (EGL) driver, so screenshots and tests need no X server.
#include <SDL.h>

#include <memory>
#include <string>

#include "render/GlApi.h"

namespace hw::render {

struct WindowSettings {
  std::string title = "Hedgewatch";
  int width = 1280;   ///< [Limit: >= 1]
  int height = 720;   ///< [Limit: >= 1]
  bool resizable = true;
  bool vsync = true;  ///< Where the driver offers it.
};

class Window {
 public:
  /// Null with the reason in `error` when SDL, the window or the context fails.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GlApi& gl() { return gl_; }
  SDL_Window* sdl() const { return window_; }
  SDL_GLContext context() const { return context_; }
  /// Size in pixels of what GL draws into; follows resizes.
  int width() const { return width_; }
  int height() const { return height_; }
  bool offscreen() const { return offscreen_; }
  bool vsync() const { return vsync_; }
  /// Re-reads the drawable size (after a resize event). True when it changed.
  bool RefreshSize();
  /// Makes this window's context current: several windows may share a thread.
  void MakeCurrent();
  void Swap();
  /// "OpenGL 4.5 (Core Profile) Mesa … / llvmpipe …", for the log.
  std::string Describe();

  /// True when a desktop display is reachable; otherwise the offscreen driver is used.
  static bool DisplayAvailable();

 private:
  Window() = default;
  bool Create(const WindowSettings& settings, std::string& error);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlApi gl_;
  int width_ = 0;
  int height_ = 0;
  bool offscreen_ = false;
  bool vsync_ = false;
  bool videoStarted_ = false;
};

}  // namespace hw::render
