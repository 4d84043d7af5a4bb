#pragma once
// A small garden-like scene built in code: ground, a garden bed, walking
// stand-in zombies and a camera. `hedgewatch play` shows it when the game's
// content does not register the asked-for scene; the benchmark draws it too.
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/mesh/Mesh.h"

namespace hw::render {

inline constexpr const char* kDemoSceneName = "RenderDemo";

struct DemoSceneSettings {
  int walkers = 30;  ///< [Limit: >= 0]
};

/// An object showing `mesh` in `color` at `position` with `scale`: a MeshFilter and a MeshRenderer.
GameObject* AddShape(World& world, const std::string& name, std::shared_ptr<const Mesh> mesh, Color color,
                     Vector3 position, Vector3 scale = Vector3::one());

/// Registers the scene as kDemoSceneName.
void RegisterDemoScene(World& world, DemoSceneSettings settings = {});

}  // namespace hw::render
