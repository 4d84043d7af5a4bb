/*
 * Start first copies the shared settings onto the screen, then runs LoadRoutine, which waits,
 * fades if asked, leaves a room joined meanwhile and loads the destination. The copy has to come
 * first because the routine reads the destination from sceneName, which TransitToNeedScene fills.
 */
#include "game/online/TransitToScene.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/online/ButtonTransit.h"
#include "game/online/LoadingSettings.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

LoadingSettings& TransitToScene::settings() {
  return loadingSettings ? *loadingSettings : world().Local<LoadingSettings>();
}

void TransitToScene::Start() {
  TransitToNeedScene();
  StartCoroutine(LoadRoutine());
}

void TransitToScene::TransitToNeedScene() {
  const LoadingSettings& s = settings();
  if (tipObj) tipObj->SetActive(!s.isDefaultLoad);
  // A default load keeps the authored texts and hides the tip, but the picture index and the
  // destination below are still taken from the settings.
  if (!s.isDefaultLoad) {
    if (mapNameText) mapNameText->SetText(s.mapNameString);
    if (mapInfoText) mapInfoText->SetText(s.mapInfoString);
    if (gameModeText) gameModeText->SetText(s.gameModeString);
  }
  sceneIndex = s.sceneIndex;
  // An index past the pictures keeps the screen's own background.
  if (bgImage && sceneIndex >= 0 && static_cast<size_t>(sceneIndex) < s.mapSpritesBG.size() && s.mapSpritesBG[static_cast<size_t>(sceneIndex)]) {
    bgImage->sprite = s.mapSpritesBG[static_cast<size_t>(sceneIndex)];
  }
  sceneName = s.loadSceneName;
}

bool TransitToScene::LeaveRoomJoinedOnTheWay() {
  RelayClient& relay = world().Local<RelayClient>();
  if (!relay.InRoom() || relay.OfflineMode()) return false;
  log().Warning("TransitToScene: клиент оказался в комнате по пути на локальную сцену, выходим из комнаты");
  return relay.LeaveRoom(false);
}

Routine TransitToScene::LoadRoutine() {
  co_await WaitForSeconds(world().random().Range(minSecondsLoad, maxSecondsLoad));
  if (isHaveBlack) {
    if (black) black->SetActive(true);
    if (animatorBlack) animatorBlack->SetTrigger("Fade");
    co_await WaitForSeconds(kFadeSeconds);
  }
  if (LeaveRoomJoinedOnTheWay()) {
    // The room's "left" is heard here, not by the map's own way back to the menu.
    RelayClient& relay = world().Local<RelayClient>();
    // The deadline is in game time and starts with the leave request, so a relay that never
    // confirms holds the loading screen for five seconds at most. Loading goes on in either case.
    const double until = world().time().timeAsDouble + kLeaveWaitSeconds;
    co_await WaitUntil([&relay, this, until] {
      return relay.NetworkClientState() != ClientState::Leaving || world().time().timeAsDouble >= until;
    });
  }
  // The fallback changes this local copy alone: sceneName keeps the requested name, while the
  // trace records the scene that is really loaded.
  std::string target = sceneName;
  if (!world().HasScene(target)) {
    log().Warning("TransitToScene: сцены \"" + target + "\" нет, возвращаемся в меню");
    target = kMenuSceneTarget;
  }
  world().Local<MatchTrace>().Record("level_load", {{"name", target}, {"by", "TransitToScene"}});
  world().LoadScene(target);
}

}  // namespace hw
