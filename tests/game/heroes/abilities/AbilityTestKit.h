#pragma once
// A floor with colliders and zombies that the abilities can find: a zombie
// of the zombie test kit with a collider on the zombie layer.
#include "engine/core/World.h"
#include "tests/game/zombies/ZombieTestKit.h"

namespace hw::test {

inline constexpr int kTestZombieLayer = 9;
inline constexpr unsigned kTestZombieMask = 1u << kTestZombieLayer;

/// A static box of `size` with its top face at `top`, on the default layer.
GameObject* AddBlock(World& w, const std::string& name, Vector3 centre, Vector3 size, Quaternion rotation = Quaternion::identity());
/// A 60 x 60 floor whose top is at height 0.
GameObject* AddGround(World& w);
/// A zombie (health only) that the physics finds on the zombie layer, at `at`, facing `forward`.
ZombieRig AddFindableZombie(World& w, Vector3 at, Vector3 forward = Vector3::forward());
/// Gives a zombie made elsewhere (a template's copy) the collider and layer the abilities look for.
void MakeFindable(GameObject& zombie);

}  // namespace hw::test
