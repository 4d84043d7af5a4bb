#pragma once
// The menu's way to the sign-in form for a player who passed the start-up
// screen without an account: a "Войти" button, shown while nobody is signed
// in, opens the form in the profile editor's place; signing in, or leaving the
// form with its "without account" button, closes it again.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Button;

class MenuSignInEntry : public Component {
 public:
  Ref<Button> openButton;
  Ref<Button> closeButton;       ///< The form's "without account" button.
  Ref<GameObject> form;          ///< Hidden until opened.
  Ref<GameObject> profilePanel;  ///< Optional: makes room for the form while it is open.

  void Start() override;
  void Update() override;

  void Open();
  void Close();
  bool isOpen() const { return form && form->activeSelf(); }

 private:
  bool SignedIn() const;
};

}  // namespace hw
