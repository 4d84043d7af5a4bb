/*
 * Acts on two events for the run's single object: an application quit leaves an online room, and a
 * left room loads the menu unless the active scene is exempt. A duplicate only marks itself, and
 * its callbacks then do nothing.
 */
#include "game/online/DisconectOnQuit.h"

#include "engine/core/World.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

RelayClient& DisconectOnQuit::relay() const { return world().Local<RelayClient>(); }

void DisconectOnQuit::Awake() {
  if (!world().ClaimSingleton(this)) {
    isDuplicate_ = true;
    world().Destroy(gameObject());
  }
}

void DisconectOnQuit::OnApplicationQuit() {
  if (isDuplicate_) return;
  // Set before the leave, so an OnLeftRoom that follows from it loads no scene.
  quitting_ = true;
  RelayClient& r = relay();
  // A leave for good: nobody keeps a seat for a player who closed the game.
  if (!r.OfflineMode() && r.IsConnectedAndReady() && r.InRoom()) r.LeaveRoom(false);
}

void DisconectOnQuit::OnLeftRoom() {
  if (isDuplicate_ || quitting_) return;
  const std::string& scene = world().activeSceneName();
  if (scene == kMenuScene || scene == kLoadingScene) return;
  if (!world().HasScene(kMenuScene)) return;
  world().Local<MatchTrace>().Record("level_load", {{"name", kMenuScene}, {"by", "DisconectOnQuit"}});
  world().LoadScene(kMenuScene);
}

}  // namespace hw
