#pragma once
// The plant heroes' looks, each told apart at a glance: Pipwick the pea pod
// with its long snout, Dawnbell the sunflower in a ring of petals, Thornack
// the spiny cactus with a flower on its crown. Meshes are built upright in the
// hero's own frame (y up, z forward) and turned into the rig's bone frames.
#include <memory>
#include <string>

#include "content/models/ModelBuilder.h"

namespace hw {

class World;

enum class HeroShape { PeaPod, Sunflower, Cactus };

struct HeroLookColors {
  Color body, head, accent;
  float scale = 1.0f;
};

/// The shape a hero template is drawn with (a pea pod for an unknown name).
HeroShape HeroShapeOf(const std::string& templateName);

/// Stem, leaves and feet, from the ground up to the spine (0.9 x scale).
std::shared_ptr<const Mesh> HeroBodyMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c);
/// The upper body around the spine's joint.
std::shared_ptr<const Mesh> HeroChestMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c);
/// The head around the neck's joint, with eyes looking forward.
std::shared_ptr<const Mesh> HeroHeadMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c);
/// What the shot leaves from: the pea's snout, the sunflower's pursed mouth, the cactus's spine cluster.
std::shared_ptr<const Mesh> HeroSnoutMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c);

}  // namespace hw
