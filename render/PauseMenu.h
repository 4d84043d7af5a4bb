#pragma once
// The small menu Escape opens over a running match: Resume, back to the game's
// menu (where the program offers it: inside a match) or Quit. It frees
// the cursor and does not stop the match (a room does not wait for one player):
// keys still reach the game, and so do clicks that miss the menu, so the player
// can work the game's own interface (the planting button) with the cursor free.
// The menu takes only its own keys: up, down and Tab move a highlight over its
// buttons and Return presses the highlighted one.
#include "engine/input/Input.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace hw::render {

class PauseMenu {
 public:
  enum class Choice { None, Resume, Leave, Quit };

  bool isOpen() const { return open_; }
  /// Opens the menu and frees the cursor, remembering how the game held it.
  void Open(Input& input);
  /// Closes it and holds the cursor again as the game did before Open.
  void Resume(Input& input);
  /// The keyboard: the arrows (and Tab) move the highlight over the buttons, wrapping; Return presses it.
  void MoveSelection(int step) { keyboardStep_ += step; }
  void PressSelection() { keyboardPress_ = true; }
  /// The button the keyboard is on, or None before the keyboard was used.
  Choice keyboardChoice() const { return keyboardAt_; }
  /// Records the menu into the current ImGui frame; returns the player's pick.
  /// `offerLeave` adds the way back to the game's menu.
  Choice Draw(bool offerLeave = false);
  /// Where the last Draw put a button, in ImGui's units (window points, top-left origin).
  Vector2 ButtonCenter(Choice which) const {
    return which == Choice::Quit ? quitAt_ : which == Choice::Leave ? leaveAt_ : resumeAt_;
  }
  /// The whole menu as the last Draw placed it, in the same units (x, y of its top-left corner).
  Rect menuRect() const { return menuRect_; }

 private:
  bool open_ = false;
  CursorLockMode lockBefore_ = CursorLockMode::None;
  bool visibleBefore_ = true;
  Vector2 resumeAt_, leaveAt_, quitAt_;
  Rect menuRect_;
  Choice keyboardAt_ = Choice::None;
  int keyboardStep_ = 0;
  bool keyboardPress_ = false;
};

}  // namespace hw::render
