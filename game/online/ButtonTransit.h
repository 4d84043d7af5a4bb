#pragma once
// A button that goes to another scene through the loading screen: it writes
// the destination and its texts into the shared LoadingSettings, waits
// secondsForLoad (behind the black overlay, when there is one) and loads
// "LoadingScene". Pressed inside a room it first leaves the room, and having
// left the room is what takes the player to "MenuScene": a match's way back
// (in the menu itself a left room changes nothing). When the run has its
// DisconectOnQuit, that takes every left room to the menu instead.
//
// One press starts one transit: a second press while the wait runs changes
// nothing, so two quick clicks cannot load the loading screen twice or send
// a second leave.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class BlackAnimationController;
class Button;
struct LoadingSettings;

inline constexpr const char* kLoadingSceneName = "LoadingScene";
inline constexpr const char* kMenuSceneTarget = "MenuScene";

class ButtonTransit : public Component, public RelayCallbacks {
 public:
  /// The shared settings; null: the World's own (world.Local<LoadingSettings>()).
  LoadingSettings* loadingSettings = nullptr;
  Ref<Button> button;
  float secondsForLoad = 0.5f;
  std::string nameScene;
  std::string mapInfo;
  std::string mapName;
  std::string gameMode;
  bool isDefaultScn = false;
  int sceneIndex = 0;
  Ref<BlackAnimationController> blackAnimationController;

  void Start() override;
  void OnDestroy() override;

  /// The button's press.
  void ButtonTransition();
  /// A transit is under way (the wait before "LoadingScene" or the leave before the menu).
  bool inTransit() const { return inTransit_; }

  void OnLeftRoom() override;

 private:
  Routine TransitRoutine();
  LoadingSettings& settings();
  void WriteSettings();

  bool inTransit_ = false;
  int clickListener_ = -1;
};

}  // namespace hw
