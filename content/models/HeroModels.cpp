/*
 * Builds a hero as four separate meshes, body, chest, head and snout, in one of three shapes.
 * HeroShapeOf turns a template name into the shape, and each mesh function then picks its pieces
 * by that shape and takes colours and scale from the look. Each function makes the choice for
 * itself, so a new shape needs its own branch in all four. Pieces are laid out in unscaled units
 * and multiplied by the scale, positions and sizes alike; a number left without it would drift out
 * of place on larger or smaller heroes.
 */
#include "content/models/HeroModels.h"

#include <cmath>

#include "engine/core/World.h"

namespace hw {

namespace {

// Height, forward, apart and size are unscaled, as s is applied here; passing scaled values would
// apply it twice.
void Eyes(MeshBuilder& b, float s, float height, float forward, float apart, float size) {
  for (float side : {-1.0f, 1.0f}) {
    b.Ball({side * apart * s, height * s, forward * s}, Vector3{size, size * 1.15f, size * 0.6f} * s, Palette::kEyeWhite, 7);
    // The white reaches 0.3 of size forward and the pupil 0.28 + 0.125 = 0.405, so the pupil shows
    // in front. With size 0.14 that is about 0.015 before scaling.
    b.Ball({side * apart * s, (height + 0.01f) * s, (forward + size * 0.28f) * s}, Vector3{size, size, size * 0.5f} * (0.5f * s),
           Palette::kPupil, 6);
  }
}

}  // namespace

// Compares the exact name, case included. Any other name, an empty one too, gives the pea pod.
HeroShape HeroShapeOf(const std::string& templateName) {
  if (templateName == "Dawnbell") return HeroShape::Sunflower;
  if (templateName == "Thornack") return HeroShape::Cactus;
  return HeroShape::PeaPod;
}

std::shared_ptr<const Mesh> HeroBodyMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c) {
  // Only the key enters the shared name, not the shape, colours or scale, so looks that differ
  // need different keys. The builder copies shape and colours instead of holding on to the
  // caller's reference.
  return SharedMesh(w, key + "Body", [shape, c] {
    const float s = c.scale;
    MeshBuilder b;
    if (shape == HeroShape::Cactus) {
      // A thick ribbed trunk on a clay-brown root ball.
      b.Tube({0.0f, 0.45f * s, 0.0f}, 0.66f * s, 0.62f * s, 0.9f * s, c.body, 8);
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.0f;
        // The same turn is used for the offset and for the piece, so each rib and spine faces
        // straight out from the trunk at its angle.
        const Quaternion q = Quaternion::Euler(0.0f, a, 0.0f);
        b.Box(q * Vector3{0.0f, 0.48f * s, 0.31f * s}, Vector3{0.07f, 0.8f, 0.06f} * s, Shaded(c.body, 0.75f), q);
        // Read from the right: the tube is first tipped from upright to forward, then turned
        // around the trunk. The spine spans 0.30 to 0.42 from the axis, so its root is hidden in
        // the rib.
        b.Tube(q * Vector3{0.0f, 0.62f * s, 0.36f * s}, 0.05f * s, 0.0f, 0.12f * s, Color(0.95f, 0.92f, 0.8f), 4,
               q * Quaternion::Euler(90.0f, 0, 0));
      }
      b.Ball({0.0f, 0.06f * s, 0.0f}, Vector3{0.8f, 0.18f, 0.8f} * s, Palette::kSoilDark, 8);
      // The cactus is finished here; the stem and leaves below are for the other two shapes.
      return b.Build("CactusBody");
    }
    // A stem on a spread of leaf feet.
    b.Tube({0.0f, 0.5f * s, 0.0f}, 0.24f * s, 0.18f * s, 0.8f * s, Shaded(c.body, 0.8f), 7);
    for (int i = 0; i < 4; ++i) {
      // Leaves point to the diagonals, 45, 135, 225 and 315 degrees, and the -12 degree tilt lifts
      // their outer ends.
      const Quaternion q = Quaternion::Euler(0.0f, 45.0f + static_cast<float>(i) * 90.0f, 0.0f);
      b.Ball(q * Vector3{0.0f, 0.06f * s, 0.28f * s}, Vector3{0.26f, 0.08f, 0.5f} * s,
             i % 2 ? Palette::kLeafDark : Palette::kLeaf, 6, q * Quaternion::Euler(-12.0f, 0, 0));
    }
    if (shape == HeroShape::Sunflower) {
      for (float side : {-1.0f, 1.0f}) {
        // The sign mirrors the tilt, so both leaves rise outward from the stem.
        const Quaternion q = Quaternion::Euler(0.0f, 0.0f, side * 50.0f);
        b.Ball({side * 0.22f * s, 0.55f * s, 0.0f}, Vector3{0.42f, 0.1f, 0.24f} * s, Palette::kLeaf, 6, q);
      }
    }
    return b.Build(shape == HeroShape::Sunflower ? "SunflowerBody" : "PeaBody");
  });
}

std::shared_ptr<const Mesh> HeroChestMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c) {
  return SharedMesh(w, key + "Chest", [shape, c] {
    const float s = c.scale;
    MeshBuilder b;
    if (shape == HeroShape::Cactus) {
      b.Tube({0.0f, 0.25f * s, 0.0f}, 0.62f * s, 0.56f * s, 0.5f * s, c.body, 8);
      // Two stubby arms raised like a saguaro's.
      for (float side : {-1.0f, 1.0f}) {
        // The level piece reaches from 0.27 to 0.57 sideways and the upright one is centred at
        // 0.55, so they overlap at the elbow and leave no gap.
        b.Tube({side * 0.42f * s, 0.2f * s, 0.0f}, 0.2f * s, 0.2f * s, 0.3f * s, c.body, 6, Quaternion::Euler(0, 0, 90.0f));
        b.Tube({side * 0.55f * s, 0.4f * s, 0.0f}, 0.2f * s, 0.16f * s, 0.36f * s, c.body, 6);
      }
      return b.Build("CactusChest");
    }
    // A leafy collar under the head.
    b.Ball({0.0f, 0.1f * s, 0.0f}, Vector3{0.34f, 0.34f, 0.34f} * s, Shaded(c.body, 0.9f), 7);
    for (int i = 0; i < 5; ++i) {
      // Five leaves at 72 degree steps. As five is odd, the alternating colours do not close the
      // ring: leaves 4 and 0 are neighbours and both take the body colour.
      const Quaternion q = Quaternion::Euler(0.0f, static_cast<float>(i) * 72.0f, 0.0f);
      b.Ball(q * Vector3{0.0f, 0.3f * s, 0.2f * s}, Vector3{0.2f, 0.06f, 0.34f} * s, i % 2 ? Palette::kLeafDark : c.body, 5,
             q * Quaternion::Euler(-25.0f, 0, 0));
    }
    return b.Build(shape == HeroShape::Sunflower ? "SunflowerChest" : "PeaChest");
  });
}

std::shared_ptr<const Mesh> HeroHeadMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c) {
  return SharedMesh(w, key + "Head", [shape, c] {
    const float s = c.scale;
    MeshBuilder b;
    switch (shape) {
      case HeroShape::PeaPod:
        // A big round pea head with a leaf tuft at the back.
        b.Ball({0.0f, 0.22f * s, 0.0f}, Vector3{0.66f, 0.62f, 0.64f} * s, c.head, 9);
        // Set at 0.25, inside the ball's half depth of 0.32, so the eyes are partly sunk into the
        // head where it curves away.
        Eyes(b, s, 0.34f, 0.25f, 0.12f, 0.14f);
        b.Ball({0.0f, 0.52f * s, -0.26f * s}, Vector3{0.12f, 0.34f, 0.2f} * s, Palette::kLeafDark, 5,
               Quaternion::Euler(-40.0f, 0, 0));
        b.Ball({0.08f * s, 0.5f * s, -0.3f * s}, Vector3{0.1f, 0.26f, 0.16f} * s, Palette::kLeaf, 5,
               Quaternion::Euler(-55.0f, 0, 20.0f));
        break;
      case HeroShape::Sunflower: {
        // A brown face in a ring of golden petals, facing forward.
        const Quaternion face = Quaternion::Euler(90.0f, 0, 0);
        // The disc's front is at 0.10; the eyes at 0.11 and the mouth at 0.12 are placed from it
        // and have to move along if its depth changes.
        b.Tube({0.0f, 0.3f * s, 0.04f * s}, 0.5f * s, 0.5f * s, 0.12f * s, Color(0.45f, 0.28f, 0.12f), 10, face);
        for (int i = 0; i < 12; ++i) {
          // Turning about z keeps the twelve petals upright in the plane of the face. They start
          // at 0.21 from the centre, under the disc's radius of 0.25, so their inner ends are
          // covered.
          const Quaternion q = Quaternion::Euler(0.0f, 0.0f, static_cast<float>(i) * 30.0f);
          b.Ball(Vector3{0.0f, 0.3f * s, 0.0f} + q * Vector3{0.0f, 0.36f * s, 0.0f}, Vector3{0.16f, 0.3f, 0.06f} * s,
                 i % 2 ? c.body : c.head, 5, q);
        }
        Eyes(b, s, 0.36f, 0.11f, 0.1f, 0.11f);
        b.Box({0.0f, 0.2f * s, 0.12f * s}, Vector3{0.16f, 0.03f, 0.02f} * s, Color(0.2f, 0.08f, 0.04f));
        break;
      }
      case HeroShape::Cactus:
        b.Ball({0.0f, 0.12f * s, 0.0f}, Vector3{0.58f, 0.5f, 0.58f} * s, c.body, 8);
        Eyes(b, s, 0.18f, 0.24f, 0.11f, 0.12f);
        // The flower on the crown, in the accent colour.
        for (int i = 0; i < 5; ++i) {
          // The petals circle the crown just above the ball's top at 0.37, tips raised by 30
          // degrees, with the yellow centre in the middle.
          const Quaternion q = Quaternion::Euler(0.0f, static_cast<float>(i) * 72.0f, 0.0f);
          b.Ball(Vector3{0.0f, 0.4f * s, 0.0f} + q * Vector3{0.0f, 0.0f, 0.1f * s}, Vector3{0.12f, 0.06f, 0.2f} * s,
                 c.accent, 5, q * Quaternion::Euler(-30.0f, 0, 0));
        }
        b.Ball({0.0f, 0.42f * s, 0.0f}, Vector3{0.08f, 0.08f, 0.08f} * s, Color(1.0f, 0.85f, 0.2f), 5);
        break;
    }
    return b.Build("HeroHead");
  });
}

std::shared_ptr<const Mesh> HeroSnoutMesh(World& w, const std::string& key, HeroShape shape, const HeroLookColors& c) {
  return SharedMesh(w, key + "Snout", [shape, c] {
    const float s = c.scale;
    // Tubes are built standing up; this turn lays them along +z, the way the hero faces.
    const Quaternion forward = Quaternion::Euler(90.0f, 0, 0);
    MeshBuilder b;
    if (shape == HeroShape::PeaPod) {
      // The pea shooter's snout: a flared tube with a dark bore.
      b.Tube({0.0f, 0.0f, 0.0f}, 0.2f * s, 0.26f * s, 0.34f * s, c.head, 8, forward);
      b.Tube({0.0f, 0.0f, 0.18f * s}, 0.3f * s, 0.3f * s, 0.05f * s, c.accent, 8, forward);
      // The bore is a dark disc, not a hole. Its front at 0.21 lies just ahead of the ring's
      // 0.205; moved back by more than 0.005 it would disappear inside the ring.
      b.Tube({0.0f, 0.0f, 0.2f * s}, 0.16f * s, 0.16f * s, 0.02f * s, Color(0.06f, 0.12f, 0.05f), 8, forward);
    } else if (shape == HeroShape::Sunflower) {
      b.Tube({0.0f, 0.0f, 0.0f}, 0.1f * s, 0.12f * s, 0.1f * s, c.accent, 6, forward);
    } else {
      b.Ball({0.0f, 0.0f, 0.0f}, Vector3{0.16f, 0.16f, 0.2f} * s, c.accent, 6);
      for (int i = 0; i < 4; ++i) {
        // Spines sit at 45, 135, 225 and 315 degrees around the muzzle. The turn about z moves
        // each one to its place, while forward points it ahead.
        const Quaternion q = Quaternion::Euler(0.0f, 0.0f, static_cast<float>(i) * 90.0f + 45.0f);
        b.Tube(q * Vector3{0.0f, 0.07f * s, 0.06f * s}, 0.03f * s, 0.0f, 0.14f * s, Color(0.95f, 0.92f, 0.8f), 4, q * forward);
      }
    }
    return b.Build("HeroSnout");
  });
}

}  // namespace hw
