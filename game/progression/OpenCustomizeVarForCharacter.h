#pragma once
// The customisation view's four cosmetic tabs. Pressing a tab while none is
// open opens it alone, its frame marked; pressing any tab while one is open
// closes them all.
#include <memory>

#include "engine/core/Component.h"

namespace hw {

class Button;
class GameObject;
class Image;
struct Sprite;

class OpenCustomizeVarForCharacter : public Component {
 public:
  enum class AllPanels { none = 0, hats = 1, apearance = 2, organics = 3, tattoos = 4 };

  Ref<Image> hatsRamka;
  Ref<Button> openHats;
  Ref<GameObject> hatsPanel;
  Ref<Image> apearanceRamka;
  Ref<Button> openAppearance;
  Ref<GameObject> appearancePanel;
  Ref<Image> organicsRamka;
  Ref<Button> openOrganics;
  Ref<GameObject> organicsPanel;
  Ref<Image> tattoosRamka;
  Ref<Button> openTattoos;
  Ref<GameObject> tattoosPanel;
  std::shared_ptr<const Sprite> defaultRamka;
  std::shared_ptr<const Sprite> selectedRamka;
  AllPanels state = AllPanels::none;

  void Start() override;
  void Press(AllPanels tab);

 private:
  void CloseAll();
  void Open(AllPanels tab);
};

}  // namespace hw
