/*
 * Builds the physical surroundings the ability tests need: static boxes to stand on or run into,
 * and zombies that a query on the zombie layer can hit. A findable zombie is built first, then
 * turned, then given its collider and layer by the same helper that serves zombies made elsewhere.
 */
#include "tests/game/heroes/abilities/AbilityTestKit.h"

#include "engine/physics/Physics.h"

namespace hw::test {

GameObject* AddBlock(World& w, const std::string& name, Vector3 centre, Vector3 size, Quaternion rotation) {
  GameObject* g = w.CreateGameObject(name);
  g->isStatic = true;
  g->transform()->SetPosition(centre);
  g->transform()->SetRotation(rotation);
  g->AddComponent<BoxCollider>()->size = size;
  return g;
}

GameObject* AddGround(World& w) { return AddBlock(w, "Ground", {0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f}); }

void MakeFindable(GameObject& zombie) {
  // A collider already present is kept; otherwise the capsule spans heights 0 to 2, with the feet
  // at the root.
  if (!zombie.GetComponent<Collider>()) {
    auto* body = zombie.AddComponent<CapsuleCollider>();
    body->center = {0.0f, 1.0f, 0.0f};
    body->height = 2.0f;
    body->radius = 0.4f;
  }
  zombie.SetLayer(kTestZombieLayer);
}

ZombieRig AddFindableZombie(World& w, Vector3 at, Vector3 forward) {
  ZombieRig rig = BuildZombie(w, {ZombieKind::HealthOnly, at});
  rig.root->transform()->SetRotation(Quaternion::LookRotation(forward));
  MakeFindable(*rig.root);
  return rig;
}

}  // namespace hw::test
