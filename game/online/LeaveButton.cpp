/*
 * Connects the optional buttons to the panel's methods and keeps each button with its listener id
 * in bound_, so that OnDestroy removes exactly the listeners added here.
 */
#include "game/online/LeaveButton.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/common/Presentation.h"

namespace hw {

void LeaveButton::Start() {
  Bind(openPanel, &LeaveButton::OpenPanel);
  Bind(closePanel, &LeaveButton::ClosePanel);
  Bind(quitButton, &LeaveButton::Quit);
}

void LeaveButton::Bind(const Ref<Button>& button, void (LeaveButton::*action)()) {
  // An unset button is skipped and leaves no entry in bound_.
  if (!button) return;
  // The buttons may outlive the panel's script (or be shared with another one).
  const int listener = button->onClick.AddListener([this, action] { (this->*action)(); });
  bound_.push_back({button, listener});
}

void LeaveButton::OnDestroy() {
  for (const Bound& b : bound_) {
    // Tested again because the button may have been destroyed before this script.
    if (b.button) b.button->onClick.RemoveListener(b.listener);
  }
  bound_.clear();
}

void LeaveButton::OpenPanel() {
  SetObjectActive(EmptyPanel.get(), true);
  SetAnimatorBool(panelAnimator.get(), kOpenFlag, true);
}

void LeaveButton::ClosePanel() {
  SetAnimatorBool(panelAnimator.get(), kCloseFlag, false);
  SetObjectActive(EmptyPanel.get(), false);
}

void LeaveButton::Quit() { world().Quit(); }

}  // namespace hw
