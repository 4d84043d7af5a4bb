#pragma once
// The loading screen ("LoadingScene"): shows the map's picture, name, info and
// mode from the shared LoadingSettings (or a plain screen), waits a random
// while, fades to black and loads the destination.
//
// A destination that this build has no scene for would leave the player on
// the loading screen for good; it goes to "MenuScene" instead, with a warning.
//
// The loading screen leads to a local scene, and a map tells local from online
// play only by whether the client is in a room. A room joined on the way (a
// matchmaking request that was already sent when the player chose local play)
// is therefore left before the destination loads.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Animator;
class Image;
class Text;
struct LoadingSettings;

class TransitToScene : public Component {
 public:
  /// The shared settings; null: the World's own (world.Local<LoadingSettings>()).
  LoadingSettings* loadingSettings = nullptr;
  float minSecondsLoad = 2.0f;
  float maxSecondsLoad = 4.0f;
  Ref<GameObject> black;
  Ref<Animator> animatorBlack;
  bool isHaveBlack = true;
  Ref<Text> mapNameText;
  Ref<Text> mapInfoText;
  Ref<Text> gameModeText;
  Ref<GameObject> tipObj;
  Ref<Image> bgImage;
  int sceneIndex = 0;
  std::string sceneName;

  /// Seconds of the black fade before the destination loads.
  static constexpr float kFadeSeconds = 3.0f;
  /// Longest wait for the relay to confirm that a room joined on the way was left.
  static constexpr float kLeaveWaitSeconds = 5.0f;

  void Start() override;
  /// Copies the settings into the screen.
  void TransitToNeedScene();

 private:
  Routine LoadRoutine();
  /// True when a leave was asked for.
  bool LeaveRoomJoinedOnTheWay();
  LoadingSettings& settings();
};

}  // namespace hw
