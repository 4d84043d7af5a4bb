/*
 * Sorts the live components of active objects into one list per kind. Each component's kinds are
 * looked up once as a single value, which the Keep calls then test independently, so one component
 * can land in more than one list.
 */
#include "render/SceneObjects.h"

#include "engine/camera/Camera.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "render/ComponentKinds.h"

namespace hw::render {

namespace {

using FrameKinds = ComponentKinds<MeshRenderer, ParticleSystem, TrailRenderer, LineRenderer, LookEffect, Selectable,
                                  Canvas, Camera>;

/// The walk asks every component of the World what it is, each frame.
FrameKinds& Kinds() {
  // One per thread and kept between calls, so walks on different threads do not share it.
  thread_local FrameKinds kinds;
  return kinds;
}

// Out is deduced from the list: const for meshRenderers, plain for cameras. T must be named.
template <class T, class Out>
void Keep(Component* c, unsigned kinds, std::vector<Out*>& out) {
  if (auto* found = FrameKinds::As<T>(*c, kinds)) out.push_back(found);
}

}  // namespace

SceneObjects SceneObjects::Of(const World& world) {
  SceneObjects s;
  FrameKinds& kinds = Kinds();
  world.ForEachObject([&](GameObject* g) {
    // Leaves only this object's callback; the walk goes on.
    if (!g->activeInHierarchy()) return;
    for (const auto& component : g->components()) {
      Component* c = component.get();
      if (!c->IsAlive()) continue;
      const unsigned k = kinds.Of(*c);
      // None of the kinds in FrameKinds: skips the eight tests below.
      if (k == 0) continue;
      Keep<MeshRenderer>(c, k, s.meshRenderers);
      Keep<ParticleSystem>(c, k, s.particleSystems);
      Keep<TrailRenderer>(c, k, s.trails);
      Keep<LineRenderer>(c, k, s.lines);
      Keep<LookEffect>(c, k, s.looks);
      Keep<Selectable>(c, k, s.selectables);
      Keep<Canvas>(c, k, s.canvases);
      Keep<Camera>(c, k, s.cameras);
    }
  });
  return s;
}

}  // namespace hw::render
