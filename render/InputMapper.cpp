/*
 * Translates SDL events into calls on the engine's Input. Handle routes each event: keys go
 * through KeyFor, while buttons and motion go through ToEngine for their position and then act as
 * a mouse or as finger 0, depending on the scheme. Handle only changes the lock state wanted in
 * Input; SyncCursor must run afterwards to bring SDL's cursor into line. The relativeMode_ flag it
 * sets then decides whether later events may move the mouse position.
 */
#include "render/InputMapper.h"

namespace hw::render {

// The ranges are mapped by offset, so they rely on KeyCode listing its letters, Alpha1 to Alpha9
// and F1 to F12 consecutively, as SDL does. SDL_SCANCODE_C is A + 2 and becomes KeyCode::A + 2.
KeyCode InputMapper::KeyFor(SDL_Scancode sc) {
  // Physical positions, so WASD stays under the same fingers on any layout.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  }
  switch (sc) {
    // SDL puts 0 after 9, outside the offset range above, so it needs its own case.
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

// Scales first and flips second, because heightPixels is in drawable pixels, not window points.
// With a scale of 2 and a height of 1200, a window y of 100 becomes 1200 - 200 = 1000.
Vector2 InputMapper::ToEngine(int x, int y, const PointerSpace& space) {
  const float px = static_cast<float>(x) * space.scaleX;
  const float py = static_cast<float>(y) * space.scaleY;
  return {px, static_cast<float>(space.heightPixels) - py};
}

// Any state other than Locked counts as free and becomes Locked. Unlike Escape's handling, calling
// this twice undoes it, so Handle must leave out key repeats or a held Tab would flicker between
// the two states.
void InputMapper::ToggleCursorHold(Input& input) {
  const bool held = input.cursorLockState == CursorLockMode::Locked;
  input.cursorLockState = held ? CursorLockMode::None : CursorLockMode::Locked;
  input.cursorVisible = held;
}

void InputMapper::Handle(const SDL_Event& e, Input& input, const PointerSpace& space) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode k = KeyFor(e.key.keysym.scancode);
      if (k == KeyCode::None) return;
      const bool down = e.type == SDL_KEYDOWN;
      input.SetKey(k, down);
      if (down && k == KeyCode::Escape) {
        input.cursorLockState = CursorLockMode::None;
        input.cursorVisible = true;
      }
      // Escape also opens the menu, which pauses a match played alone; Tab frees
      // the cursor for the interface (PLANT, the planting panel) while the match
      // goes on, and holds it again for mouse look.
      if (down && k == KeyCode::Tab && !e.key.repeat) ToggleCursorHold(input);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnButton(e.button, input, space); return;
    case SDL_MOUSEMOTION: OnMotion(e.motion, input, space); return;
    case SDL_MOUSEWHEEL:
      input.AddScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
      return;
    case SDL_WINDOWEVENT:
      // A key or button let go while another window has the focus may never be reported here, so
      // everything is released at once.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(input);
      return;
    default: return;
  }
}

void InputMapper::OnButton(const SDL_MouseButtonEvent& b, Input& input, const PointerSpace& space) {
  const int button = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : b.button == SDL_BUTTON_MIDDLE ? 2 : -1;
  if (button < 0) return;
  const bool down = b.state == SDL_PRESSED;
  const Vector2 at = ToEngine(b.x, b.y, space);
  // In relative mode SyncCursor pins the position to the centre of the view, and a click must not
  // move it away.
  if (!relativeMode_) input.SetMousePosition(at);
  if (scheme == ControlScheme::Touch) {
    if (button != 0) return;
    // Remembered so that OnMotion can tell a drag from a hover, since touch has no position
    // without a finger down.
    fingerDown_ = down;
    if (down) input.TouchDown(0, at);
    else input.TouchUp(0);
    return;
  }
  input.SetMouseButton(button, down);
}

void InputMapper::OnMotion(const SDL_MouseMotionEvent& m, Input& input, const PointerSpace& space) {
  // SDL's y grows downwards; the engine's "Mouse Y" is positive for a push away.
  input.AddMouseDelta({static_cast<float>(m.xrel) * space.scaleX, -static_cast<float>(m.yrel) * space.scaleY});
  // The delta above is reported in both modes because mouse look needs it; only the absolute
  // position is held back while the cursor is locked.
  if (relativeMode_) return;
  const Vector2 at = ToEngine(m.x, m.y, space);
  input.SetMousePosition(at);
  if (scheme == ControlScheme::Touch && fingerDown_) input.TouchDown(0, at);
}

void InputMapper::ReleaseAll(Input& input) {
  input.ReleaseAll();
  // Without this, the next mouse movement in the touch scheme would put the released finger down
  // again.
  fingerDown_ = false;
}

void InputMapper::SyncCursor(Input& input, const PointerSpace& space) {
  const bool wantRelative = scheme == ControlScheme::Desktop && input.cursorLockState == CursorLockMode::Locked;
  // SDL is told only when the mode changes. The touch scheme never asks for relative mode, even if
  // the game locks the cursor, because a finger needs real positions.
  if (wantRelative != relativeMode_) {
    SDL_SetRelativeMouseMode(wantRelative ? SDL_TRUE : SDL_FALSE);
    relativeMode_ = wantRelative;
  }
  if (relativeMode_) {
    // A locked cursor sits at the centre of the view, as the game expects.
    input.SetMousePosition({static_cast<float>(space.widthPixels) * 0.5f, static_cast<float>(space.heightPixels) * 0.5f});
  }
  SDL_ShowCursor(input.cursorVisible && !relativeMode_ ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace hw::render
