#include "render/SceneObjects.h"

#include "engine/camera/Camera.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace hw::render {

namespace {

template <class T, class Out>
void Keep(Component* c, std::vector<Out*>& out) {
  if (auto* found = dynamic_cast<T*>(c)) out.push_back(found);
}

}  // namespace

SceneObjects SceneObjects::Of(const World& world) {
  SceneObjects s;
  world.ForEachObject([&](GameObject* g) {
    if (!g->activeInHierarchy()) return;
    for (const auto& component : g->components()) {
      Component* c = component.get();
      if (!c->IsAlive()) continue;
      Keep<MeshRenderer>(c, s.meshRenderers);
      Keep<ParticleSystem>(c, s.particleSystems);
      Keep<TrailRenderer>(c, s.trails);
      Keep<LineRenderer>(c, s.lines);
      Keep<LookEffect>(c, s.looks);
      Keep<Selectable>(c, s.selectables);
      Keep<Canvas>(c, s.canvases);
      Keep<Camera>(c, s.cameras);
    }
  });
  return s;
}

}  // namespace hw::render
