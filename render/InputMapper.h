#pragma once
// Turns the window's keyboard and mouse events into the World's engine input,
// for the desktop scheme (keys, mouse look while the cursor is locked, buttons)
// or the touch scheme emulated with the mouse (the left button is finger 0).
#include <SDL.h>

#include "engine/input/Input.h"

namespace hw::render {

enum class ControlScheme { Desktop, Touch };

/// How window points map to the engine's pixels (origin bottom-left).
struct PointerSpace {
  float scaleX = 1.0f;  ///< Drawable pixels per window point. [Limit: > 0]
  float scaleY = 1.0f;  ///< [Limit: > 0]
  int widthPixels = 0;   ///< Drawable size.
  int heightPixels = 0;  ///< Flips SDL's top-left y.
};

class InputMapper {
 public:
  ControlScheme scheme = ControlScheme::Desktop;

  /// Applies one window event to `input`. Escape also frees a locked cursor;
  /// Tab frees it, or holds it again, without the menu.
  void Handle(const SDL_Event& event, Input& input, const PointerSpace& space);
  /// Lets go of every key, button and finger (focus lost, a menu opened).
  void ReleaseAll(Input& input);
  /// Relative mouse mode and cursor visibility follow the input's lock state.
  void SyncCursor(Input& input, const PointerSpace& space);

  /// The engine key for a physical key; KeyCode::None for keys the game has no name for.
  static KeyCode KeyFor(SDL_Scancode scancode);
  /// A window point as engine pixels (origin bottom-left).
  static Vector2 ToEngine(int x, int y, const PointerSpace& space);

 private:
  void OnButton(const SDL_MouseButtonEvent& b, Input& input, const PointerSpace& space);
  void OnMotion(const SDL_MouseMotionEvent& m, Input& input, const PointerSpace& space);
  static void ToggleCursorHold(Input& input);

  bool fingerDown_ = false;
  bool relativeMode_ = false;
};

}  // namespace hw::render
