/*
 * Registers the start-up, menu and loading scenes in one World by calling each scene's own
 * function.
 */
#include "content/loading/GameScenes.h"

#include "content/loading/LoadingScene.h"
#include "content/menu/MenuScene.h"
#include "content/startup/StartupScene.h"

namespace hw {

void RegisterGameScenes(World& world) {
  RegisterMainLoadScene(world);
  RegisterMenuScene(world);
  RegisterLoadingScene(world);
}

}  // namespace hw
