#pragma once
// A small garden-like scene built in code: ground, a garden bed, walking
// stand-in zombies and a camera. `hedgewatch play` shows it when the game's
// content does not register the asked-for scene; the benchmark draws it too.
#include <string>

#include "engine/core/World.h"

namespace hw::render {

inline constexpr const char* kDemoSceneName = "RenderDemo";

struct DemoSceneSettings {
  int walkers = 30;  ///< [Limit: >= 0]
};

/// Registers the scene as kDemoSceneName.
void RegisterDemoScene(World& world, DemoSceneSettings settings = {});

}  // namespace hw::render
