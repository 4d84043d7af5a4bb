/*
 * Runs the four tabs from one state value. Start binds each linked button to Press with its own
 * tab. Press reads state to choose between CloseAll and Open, which both rewrite every panel and
 * frame before they store the new state.
 */
#include "game/progression/OpenCustomizeVarForCharacter.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/Presentation.h"

namespace hw {

void OpenCustomizeVarForCharacter::Start() {
  auto bind = [this](const Ref<Button>& button, AllPanels tab) {
    if (button) button->onClick.AddListener([this, tab] { Press(tab); });
  };
  bind(openHats, AllPanels::hats);
  bind(openAppearance, AllPanels::apearance);
  bind(openOrganics, AllPanels::organics);
  bind(openTattoos, AllPanels::tattoos);
  state = AllPanels::none;
}

void OpenCustomizeVarForCharacter::Press(AllPanels tab) {
  // With hats open, a press on tattoos only closes hats; a second press is needed to open tattoos.
  if (state != AllPanels::none) CloseAll();
  else Open(tab);
}

void OpenCustomizeVarForCharacter::CloseAll() {
  for (const Ref<GameObject>& panel : {hatsPanel, appearancePanel, organicsPanel, tattoosPanel})
    SetObjectActive(panel.get(), false);
  for (const Ref<Image>& frame : {hatsRamka, apearanceRamka, organicsRamka, tattoosRamka})
    if (frame) frame->sprite = defaultRamka;
  state = AllPanels::none;
}

void OpenCustomizeVarForCharacter::Open(AllPanels tab) {
  struct Tab {
    AllPanels id;
    Ref<Image> frame;
    Ref<GameObject> panel;
  };
  const Tab tabs[] = {{AllPanels::hats, hatsRamka, hatsPanel},
                      {AllPanels::apearance, apearanceRamka, appearancePanel},
                      {AllPanels::organics, organicsRamka, organicsPanel},
                      {AllPanels::tattoos, tattoosRamka, tattoosPanel}};
  // Goes through all four tabs, not just the chosen one, so a panel left active in the scene is
  // hidden too.
  for (const Tab& t : tabs) {
    SetObjectActive(t.panel.get(), t.id == tab);
    if (t.frame) t.frame->sprite = t.id == tab ? selectedRamka : defaultRamka;
  }
  state = tab;
}

}  // namespace hw
