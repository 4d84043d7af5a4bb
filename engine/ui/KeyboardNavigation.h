#pragma once
// Works a screen's controls from the keyboard, as a menu of a desktop game
// does: Tab (Shift+Tab back), the up and down arrows move the selection
// through the shown, interactable controls in reading order (top to bottom,
// then left to right); Return or Space presses the selected button or flips
// the selected toggle; left and right step the selected drop-down's choice.
// While an input field has the keyboard only Tab moves on (the field takes
// the typing and its own Return).
//
// A scene component, not part of the EventSystem, so a match scene whose keys
// move the hero has none of it. `focusFrame`, when set, is shown around the
// selected control so the player sees where the keyboard is.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class RectTransform;
class Selectable;

class KeyboardNavigation : public Component {
 public:
  /// Put around the selected control (made its last child, stretched over it); hidden with no selection.
  Ref<RectTransform> focusFrame;
  /// Pixels the frame stands out past the control on each side.
  float framePadding = 6.0f;

  void Update() override;

  /// The controls a step can reach now, in reading order.
  std::vector<Selectable*> Reachable() const;
  /// Moves the selection `step` places (wrapping); with nothing selected, to the first or the last.
  void Move(int step);
  /// What Return does to the selected control.
  void Press();

 private:
  Selectable* Selected() const;
  void ShowFrame(Selectable* on);
};

}  // namespace hw
