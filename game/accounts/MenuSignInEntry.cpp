/*
 * Swaps the sign-in form with the profile panel and offers the open button only while nobody is
 * signed in and the form is shut. Update works this out from the backend's current user, so a
 * sign-in made elsewhere closes the form without an event.
 */
#include "game/accounts/MenuSignInEntry.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace hw {

void MenuSignInEntry::Start() {
  Ref<MenuSignInEntry> self(this);
  if (openButton) openButton->onClick.AddListener([self] { if (self) self->Open(); });
  if (closeButton) closeButton->onClick.AddListener([self] { if (self) self->Close(); });
  if (form) form->SetActive(false);
  Update();
}

void MenuSignInEntry::Update() {
  const bool signedIn = SignedIn();
  if (signedIn && isOpen()) Close();
  if (openButton) openButton->gameObject()->SetActive(!signedIn && !isOpen());
}

void MenuSignInEntry::Open() {
  // Leaving before the profile panel is hidden matters: without a form, nothing would take its
  // place.
  if (SignedIn() || !form) return;
  form->SetActive(true);
  if (profilePanel) profilePanel->SetActive(false);
  if (openButton) openButton->gameObject()->SetActive(false);
}

void MenuSignInEntry::Close() {
  if (form) form->SetActive(false);
  if (profilePanel) profilePanel->SetActive(true);
}

bool MenuSignInEntry::SignedIn() const { return world().Local<backend::BackendClient>().CurrentUser().has_value(); }

}  // namespace hw
