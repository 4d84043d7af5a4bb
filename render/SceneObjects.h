#pragma once
// The components one drawn frame reads, found in one walk of the World's
// hierarchy instead of one walk for each kind: every active object's mesh
// renderers, particle systems, trails, lines, look effects, selectables, canvases and cameras, each
// list in scene order as World::FindObjectsOfType gives it. Valid while the
// World is not changed, which drawing never does.
#include <vector>

#include "engine/core/World.h"

namespace hw {
class Camera;
class Canvas;
class LineRenderer;
class LookEffect;
class MeshRenderer;
class ParticleSystem;
class Selectable;
class TrailRenderer;
}  // namespace hw

namespace hw::render {

struct SceneObjects {
  std::vector<const MeshRenderer*> meshRenderers;
  std::vector<const ParticleSystem*> particleSystems;
  std::vector<const TrailRenderer*> trails;
  std::vector<const LineRenderer*> lines;
  std::vector<const LookEffect*> looks;
  std::vector<Selectable*> selectables;
  std::vector<Canvas*> canvases;
  std::vector<Camera*> cameras;

  static SceneObjects Of(const World& world);
};

}  // namespace hw::render
