#pragma once
// The menu's quit panel: `openPanel` shows the panel (`EmptyPanel`) and sets
// the animator flag "isOpenPanel", `closePanel` clears "IsOpenPanel" and hides
// it, and `quitButton` ends the application (which leaves a room first, see
// DisconectOnQuit). The two flags differ in their first letter; the panel's
// animation decides which it uses.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Animator;
class Button;

class LeaveButton : public Component {
 public:
  static constexpr const char* kOpenFlag = "isOpenPanel";
  static constexpr const char* kCloseFlag = "IsOpenPanel";

  Ref<Button> quitButton;
  Ref<GameObject> EmptyPanel;
  Ref<Animator> panelAnimator;
  Ref<Button> closePanel;
  Ref<Button> openPanel;

  void Start() override;
  void OnDestroy() override;

  void OpenPanel();
  void ClosePanel();
  void Quit();

 private:
  struct Bound {
    Ref<Button> button;
    int listener = -1;
  };
  void Bind(const Ref<Button>& button, void (LeaveButton::*action)());

  std::vector<Bound> bound_;
};

}  // namespace hw
