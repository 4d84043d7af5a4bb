#pragma once
// The start-up loading screen: waits a while for show, checks that the device
// has a network route, then fades to black and loads the next scene. Without
// a network it shows a panel with two ways on: retry the check, or continue
// offline (remembered as "OfflineMode" = 1).
//
// A form the player is filling in on this screen (the sign-in) may hold the
// fade through holdWhile: the screen moves on as soon as it answers false, so
// it waits on the player's hands, never on a server's answer.
//
// Only one loading routine runs at a time, however it is asked for (its own
// start, the intro's Loading(), the retry button), and only one transit: a
// second press of "continue offline" during the fade loads nothing twice.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Animator;
class AudioSource;
class Button;
class Image;

class ConnectToServer : public Component {
 public:
  static constexpr const char* kOfflineModeKey = "OfflineMode";
  /// Bounds of the first wait, for show.
  static constexpr float kFirstWaitMin = 3.0f;
  static constexpr float kFirstWaitMax = 5.0f;
  /// Seconds of the black fade before the next scene loads.
  static constexpr float kFadeSeconds = 3.0f;

  std::string nameScene = "MenuScene";
  float minSecondsLoad = 1.0f;
  float maxSecondsLoad = 2.0f;
  Ref<GameObject> loadUvedObj;
  Ref<GameObject> noInternetPanel;
  Ref<Button> retryButton;
  Ref<Button> offlineButton;
  bool isHaveBlack = true;
  Ref<GameObject> black;
  Ref<Animator> animatorBlack;
  Ref<AudioSource> audioSource;
  bool isLoading = false;
  /// While this answers true the fade does not start; asked every frame.
  std::function<bool()> holdWhile;
  /// The bar under the loading notice, filled with loadProgress().
  Ref<Image> loadingBar;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Starts the loading routine unless one runs (the intro calls this when it ends).
  void Loading();
  void RetryConnection();
  void ContinueOffline();
  /// Fades and loads nameScene without any check.
  void Transit();
  bool HasInternetConnection() const;

  /// Loading routines started so far (one a check).
  int loadingRuns() const { return loadingRuns_; }
  bool inTransit() const { return inTransit_; }
  /// How far the way to the next scene has come, 0..1: the network check's
  /// wait fills the first half, the fade to the next scene the other; a held
  /// fade holds it at the half, and a retried check starts it again.
  float loadProgress() const;

 private:
  Routine LoadingRoutine();
  Routine TransitRoutine();
  void ShowNoInternet();
  /// From now on the progress runs from `from` to `to` over `seconds` of game time.
  void ProgressPhase(float from, float to, float seconds);

  int loadingRuns_ = 0;
  bool inTransit_ = false;
  int retryListener_ = -1;
  int offlineListener_ = -1;
  float phaseFrom_ = 0.0f;
  float phaseTo_ = 0.0f;
  float phaseStart_ = 0.0f;
  float phaseSeconds_ = 0.0f;
};

}  // namespace hw
