#pragma once
// What the scene before the loading screen tells the loading screen: where to
// go and what to show on the way. One per World (world.Local<LoadingSettings>()),
// shared by reference the way an editor data asset is: one scene writes it,
// the next reads it, never both at once.
#include <memory>
#include <string>
#include <vector>

namespace hw {

struct Sprite;

struct LoadingSettings {
  /// A plain loading screen, without the map's texts and tip.
  bool isDefaultLoad = true;
  /// Loading backgrounds, indexed by sceneIndex.
  std::vector<std::shared_ptr<const Sprite>> mapSpritesBG;
  /// The scene the loading screen loads.
  std::string loadSceneName;
  std::string mapNameString;
  std::string mapInfoString;
  std::string gameModeString;
  int sceneIndex = 0;
};

}  // namespace hw
