#pragma once
// The zombies' looks: a shambling body in a jacket of the kind's colour, a
// green-grey head with eyes and a gaping mouth, legs and arms that walk,
// reach, strike, taunt and fall with the zombie's animator; the traffic cone,
// the screen door and the flag as meshes the stage colours tint.
#include <memory>

#include "content/models/ModelBuilder.h"

namespace hw {

class Animator;
class GameObject;

struct ZombieLookParts {
  GameObject* torso = nullptr;  ///< Tinted with the kind's jacket colour.
  GameObject* head = nullptr;
  GameObject* arm = nullptr;    ///< The right arm, the one that can be shot off.
};

/// Builds the body under `hips`: torso, shirt and tie, head, both legs, the
/// left arm, and (unless `armless`) the right arm, all moving with `animator`.
ZombieLookParts BuildZombieLook(GameObject& hips, Animator* animator, Color jacket, bool armless, bool gremlet);

std::shared_ptr<const Mesh> ZombieHeadMesh(World& w);
std::shared_ptr<const Mesh> ZombieArmMesh(World& w);
/// A traffic cone 1 m high with a reflective band; white, for the stage colour to tint.
std::shared_ptr<const Mesh> TrafficConeMesh(World& w);
/// A screen door 1 x 1 x 1 (scaled to the door) with frame, mesh and handle; tinted by the stage colour.
std::shared_ptr<const Mesh> ScreenDoorMesh(World& w);
/// A flag's cloth, 1 x 1 x 1 (scaled), with a torn edge and a pale emblem.
std::shared_ptr<const Mesh> FlagClothMesh(World& w);
std::shared_ptr<const Mesh> FlagPoleMesh(World& w);

}  // namespace hw
