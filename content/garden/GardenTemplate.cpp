/*
 * Registers the template from which each garden object is built: collider, models, effects, health
 * and spawning parts on one root. The lambda wires child objects straight into the health and
 * spawn components, so those fields are set by the time it ends.
 */
#include <memory>

#include "content/common/ContentParts.h"
#include "content/garden/GardenContent.h"
#include "content/models/GardenModels.h"
#include "content/presentation/PresentationContent.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/SpawnGarden.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

// IsDie drives a one-way switch: no transition leaves "Dead", so clearing the flag doesn't bring
// the idle clip back.
std::shared_ptr<AnimatorController> GardenController() {
  auto c = AnimatorController::Create("Garden");
  c->AddBool("IsDie");
  c->AddState("Alive", AnimationClip::Create("GardenIdle", 2.0f, true));
  c->AddState("Dead", AnimationClip::Create("GardenWither", 1.5f, false));
  c->AddTransition("Alive", "Dead").If("IsDie").Duration(0.25f);
  return c;
}

ParticleSystem* Effect(GameObject& parent, const char* name, bool playOnAwake) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  auto* p = g->AddComponent<ParticleSystem>();
  p->main.playOnAwake = playOnAwake;
  p->main.loop = false;
  p->main.duration = 1.5f;
  return p;
}

}  // namespace

// maxHealth is copied into the lambda, so `tunables` need not outlive this call, and later changes
// to it don't reach the template.
void RegisterGardenTemplate(World& world, const GardenTunables& tunables) {
  const float maxHealth = tunables.gardenMaxHealth;
  world.RegisterTemplate(kGardenTemplateName, [maxHealth](GameObject& root) {
    root.SetTag("Garden");
    root.AddComponent<NetworkView>();
    // A low bed of soil the zombies walk up to.
    auto* bedCollider = root.AddComponent<BoxCollider>();
    bedCollider->size = {3.0f, 0.3f, 3.0f};
    // Half the height, 0.15, puts the box's underside at the root's ground level and its top at
    // 0.3; the models at 0.28 sink slightly into it.
    bedCollider->center = {0.0f, 0.15f, 0.0f};
    World& w = root.world();
    ModelPart(root, "Bed", GardenBedMesh(w));

    auto* health = root.AddComponent<GardenHealth>();
    health->maxHealth = maxHealth;
    health->scareScrowObj = ModelPart(root, "ScareScrow", ScarecrowMesh(w), {0.0f, 0.28f, 0.0f});
    health->tombstoneObj = ModelPart(root, "Tombstone", TombstoneMesh(w), {0.0f, 0.28f, 0.0f});
    health->tombstoneObj->SetActive(false);
    health->particleSystem = Effect(root, "WitherEffect", false);
    health->animator = root.AddComponent<Animator>(GardenController());

    auto* spawn = root.AddComponent<SpawnGarden>();
    // Unlike the wither effect, this one plays on awake.
    ParticleSystem* planting = Effect(root, "PlantingEffect", true);
    spawn->particleSystem = planting->gameObject();
    AddGardenMarker(root);
  });
}

}  // namespace hw
