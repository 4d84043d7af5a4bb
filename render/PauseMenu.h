#pragma once
// The small menu Escape opens over a running match: Resume or Quit. The match
// keeps running underneath (rooms do not wait for one player); while the menu
// is up the game gets no keys or buttons.
#include "engine/input/Input.h"

namespace hw::render {

class PauseMenu {
 public:
  enum class Choice { None, Resume, Quit };

  bool isOpen() const { return open_; }
  /// Opens the menu, lets go of every key and frees the cursor, remembering how
  /// it was held. Call before the Escape that opened it reaches the input.
  void Open(Input& input);
  /// Closes it and puts the cursor back as it was before Open.
  void Resume(Input& input);
  /// Escape toggles: opens a closed menu, resumes an open one.
  void Toggle(Input& input) { open_ ? Resume(input) : Open(input); }
  /// Draws the menu (inside an ImGui frame) for a `width` x `height` view; returns the player's pick.
  Choice Draw(int width, int height);

 private:
  bool open_ = false;
  CursorLockMode lockBefore_ = CursorLockMode::None;
  bool visibleBefore_ = true;
};

}  // namespace hw::render
