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

  void Start() override;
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

 private:
  Routine LoadingRoutine();
  Routine TransitRoutine();
  void ShowNoInternet();

  int loadingRuns_ = 0;
  bool inTransit_ = false;
  int retryListener_ = -1;
  int offlineListener_ = -1;
};

}  // namespace hw
