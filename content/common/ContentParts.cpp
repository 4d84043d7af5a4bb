/*
 * Sets up small visual pieces on game objects: a coloured primitive as a child, or a particle
 * burst on an object the caller already has.
 */
#include "content/common/ContentParts.h"

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"

namespace hw {

GameObject* PrimitivePart(GameObject& parent, const std::string& name, PrimitiveType shape, Vector3 localPosition,
                          Vector3 scale, Color color) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  // Position and scale are local, so a part follows its parent's own transform.
  g->transform()->SetLocalPosition(localPosition);
  g->transform()->SetLocalScale(scale);
  g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(shape);
  g->AddComponent<MeshRenderer>()->color = color;
  return g;
}

ParticleSystem* ParticleBurst(GameObject& g, Color color, float seconds, int count, float speed, float size) {
  auto* burst = g.AddComponent<ParticleSystem>();
  burst->main.loop = false;
  burst->main.duration = seconds;
  burst->main.startLifetime = seconds;
  burst->main.startSpeed = speed;
  burst->main.startSize = size;
  burst->main.startColor = color;
  // No steady emission: all `count` particles start at time 0, and since lifetime equals duration
  // they last as long as the system runs.
  burst->emission.rateOverTime = 0.0f;
  burst->emission.bursts = {{0.0f, count}};
  return burst;
}

}  // namespace hw
