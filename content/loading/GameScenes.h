#pragma once
// The scenes around the matches, registered together: the start-up scene
// "MainLoad", the menu "MenuScene" and the loading screen "LoadingScene".
// The maps themselves are registered by their own content.
namespace hw {

class World;

void RegisterGameScenes(World& world);

}  // namespace hw
