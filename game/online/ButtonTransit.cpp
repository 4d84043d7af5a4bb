#include "game/online/ButtonTransit.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/online/BlackAnimationController.h"
#include "game/online/DisconectOnQuit.h"
#include "game/online/LoadingSettings.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

void ButtonTransit::Start() {
  if (button) clickListener_ = button->onClick.AddListener([this] { ButtonTransition(); });
}

void ButtonTransit::OnDestroy() {
  if (button && clickListener_ >= 0) button->onClick.RemoveListener(clickListener_);
}

LoadingSettings& ButtonTransit::settings() {
  return loadingSettings ? *loadingSettings : world().Local<LoadingSettings>();
}

void ButtonTransit::ButtonTransition() {
  if (inTransit_) return;
  inTransit_ = true;
  RelayClient& relay = world().Local<RelayClient>();
  if (relay.IsConnected() && relay.InRoom()) relay.LeaveRoom(false);
  WriteSettings();
  StartCoroutine(TransitRoutine());
}

void ButtonTransit::WriteSettings() {
  LoadingSettings& s = settings();
  s.loadSceneName = nameScene;
  s.mapNameString = mapName;
  s.mapInfoString = mapInfo;
  s.gameModeString = gameMode;
  s.isDefaultLoad = isDefaultScn;
  s.sceneIndex = sceneIndex;
}

Routine ButtonTransit::TransitRoutine() {
  if (blackAnimationController) blackAnimationController->Black();
  co_await WaitForSeconds(secondsForLoad);
  world().Local<MatchTrace>().Record("level_load", {{"name", kLoadingSceneName}, {"by", "ButtonTransit"}});
  world().LoadScene(kLoadingSceneName);
}

void ButtonTransit::OnLeftRoom() {
  // The run's DisconectOnQuit takes every left room to the menu; only without it is that the button's.
  if (world().Instance<DisconectOnQuit>()) return;
  // In the menu already (a cancelled matchmaking left its room): loading it again would only
  // throw away what its panels show.
  if (world().activeSceneName() == kMenuSceneTarget) return;
  world().Local<MatchTrace>().Record("level_load", {{"name", kMenuSceneTarget}, {"by", "ButtonTransit"}});
  world().LoadScene(kMenuSceneTarget);
}

}  // namespace hw
