/*
 * Builds the garden's scenery from boxes, balls, tubes and flat squares, one function per mesh,
 * each handing SharedMesh a name and a builder. Scatter comes from PatternHash and PatternNoise
 * with fixed arguments instead of a random generator, so the layout repeats from build to build.
 * Grass and hedge use greys that the tint colours later, while pieces such as the shed and the bed
 * carry their own colours.
 */
#include "content/models/GardenModels.h"

#include <cmath>
#include <cstdint>

#include "engine/core/World.h"

namespace hw {

std::shared_ptr<const Mesh> GrassMesh(World& w) {
  return SharedMesh(w, "Grass", [] {
    MeshBuilder b;
    // 48 x 48 cells make 2304 squares of about 0.208 each. The count sets how fine the speckle is
    // as well as the mesh's size, which grows with its square.
    constexpr int kCells = 48;
    const float cell = 10.0f / kCells;
    for (int z = 0; z < kCells; ++z) {
      for (int x = 0; x < kCells; ++x) {
        // The half cell puts squares by their centres: the first lies at -4.896 and the last at
        // 4.896, so the outer edges land on -5 and 5.
        const float px = -5.0f + (static_cast<float>(x) + 0.5f) * cell, pz = -5.0f + (static_cast<float>(z) + 0.5f) * cell;
        // Broad patches and fine speckle, as mown grass shows.
        const float v = 0.82f + 0.22f * PatternNoise(px, pz, 0.9f, 1) + 0.08f * PatternHash(x, z, 2);
        b.Shape(UnitSquareMesh(), {px, 0.0f, pz}, {cell, 1.0f, cell}, Quaternion::identity(), Grey(v));
      }
    }
    // The second argument differs for x, z, turn and shade, so the four values of a tuft are not
    // tied to each other.
    for (int i = 0; i < 400; ++i) {
      const float px = -5.0f + 10.0f * PatternHash(i, 7, 3), pz = -5.0f + 10.0f * PatternHash(i, 11, 4);
      const float turn = 360.0f * PatternHash(i, 5, 5);
      // Centred at half its height of 0.024, so the tuft stands on the ground instead of sinking
      // into it.
      b.Tube({px, 0.012f, pz}, 0.03f, 0.0f, 0.024f, Grey(0.7f + 0.25f * PatternHash(i, 3, 6)), 3, Quaternion::Euler(0, turn, 0));
    }
    return b.Build("Grass");
  });
}

std::shared_ptr<const Mesh> HedgeMesh(World& w) {
  return SharedMesh(w, "Hedge", [] {
    MeshBuilder b;
    b.Box({0.0f, 0.45f, 0.0f}, {0.96f, 0.9f, 0.94f}, Grey(0.85f));
    // Leafy bumps along the top and sides; white-ish so the hedge's colour tints them.
    for (int i = 0; i < 14; ++i) {
      // The middle argument picks a separate value for each use of the same i; reusing one would
      // line the bumps up along a diagonal.
      const float x = -0.45f + 0.9f * PatternHash(i, 1, 8), z = -0.4f + 0.8f * PatternHash(i, 2, 8);
      b.Ball({x, 0.88f + 0.06f * PatternHash(i, 3, 8), z}, {0.34f, 0.3f, 0.34f}, Grey(0.9f + 0.2f * PatternHash(i, 4, 8)), 6);
    }
    for (int i = 0; i < 10; ++i) {
      // Odd bumps go to the +z face, even ones to the -z face. The body's face is at 0.47, so
      // these flat balls, 0.12 deep, sit half in it. The x ends get none.
      const float side = i % 2 ? 0.48f : -0.48f;
      b.Ball({-0.4f + 0.8f * PatternHash(i, 5, 8), 0.2f + 0.6f * PatternHash(i, 6, 8), side}, {0.3f, 0.3f, 0.12f}, Grey(1.05f), 5);
    }
    return b.Build("Hedge");
  });
}

std::shared_ptr<const Mesh> RockMesh(World& w) {
  return SharedMesh(w, "Rock", [] {
    // The large ball reaches slightly below y = 0, so the rock rests in the ground and not on a
    // single point. The last ball is a flat green cap on top.
    return MeshBuilder()
        .Ball({0.0f, 0.45f, 0.0f}, {1.0f, 0.95f, 1.0f}, Grey(0.95f), 7, Quaternion::Euler(10.0f, 20.0f, 5.0f))
        .Ball({0.25f, 0.25f, 0.2f}, {0.6f, 0.5f, 0.6f}, Grey(0.8f), 5, Quaternion::Euler(0, 40.0f, 12.0f))
        .Ball({-0.28f, 0.2f, -0.25f}, {0.5f, 0.4f, 0.5f}, Grey(1.05f), 5)
        .Ball({0.1f, 0.85f, -0.1f}, {0.4f, 0.18f, 0.35f}, Color(0.5f, 0.65f, 0.3f), 5)
        .Build("Rock");
  });
}

std::shared_ptr<const Mesh> FenceMesh(World& w) {
  return SharedMesh(w, "Fence", [] {
    MeshBuilder b;
    const Color post = Palette::kWood, rail = Shaded(Palette::kWood, 1.15f);
    // Nine posts, as both ends count: i = 0 stands at -0.5, i = 4 in the middle and i = 8 at 0.5.
    for (int i = 0; i <= 8; ++i) b.Box({-0.5f + static_cast<float>(i) / 8.0f, 0.5f, 0.0f}, {0.02f, 1.0f, 0.5f}, post);
    b.Box({0.0f, 0.72f, 0.0f}, {1.0f, 0.1f, 0.3f}, rail).Box({0.0f, 0.32f, 0.0f}, {1.0f, 0.1f, 0.3f}, rail);
    return b.Build("Fence");
  });
}

std::shared_ptr<const Mesh> ShedMesh(World& w) {
  return SharedMesh(w, "Shed", [] {
    MeshBuilder b;
    const Color plank{0.55f, 0.38f, 0.24f}, roof{0.45f, 0.18f, 0.14f}, trim{0.85f, 0.82f, 0.72f};
    b.Box({0.0f, 0.35f, 0.0f}, {0.96f, 0.7f, 0.96f}, plank);
    // Dark strips 0.12 apart, from 0.06 to 0.66, mark the plank joints on the front. They stand
    // 0.015 out from the wall at 0.48, or they would be buried in it.
    for (int i = 0; i < 6; ++i) b.Box({0.0f, 0.06f + static_cast<float>(i) * 0.12f, 0.485f}, {0.97f, 0.02f, 0.02f}, Shaded(plank, 0.8f));
    // A pitched roof of two slabs meeting over the middle.
    for (float side : {-1.0f, 1.0f}) {
      // The sign lowers the outer end on each side. A slab covers 0.3 * cos 32 = 0.25 to either
      // side of its centre at 0.26, so the two nearly touch over x = 0, at a height of about 1.
      b.Box({side * 0.26f, 0.84f, 0.0f}, {0.6f, 0.05f, 1.08f}, roof, Quaternion::Euler(0, 0, -side * 32.0f));
    }
    b.Box({0.0f, 0.78f, 0.0f}, {0.9f, 0.16f, 0.9f}, plank);
    // The front of the door lies at 0.50, ahead of the strips at 0.495, so the plank joints do not
    // show through it. The piece after it uses the same depth.
    b.Box({0.0f, 0.26f, 0.49f}, {0.26f, 0.5f, 0.02f}, Shaded(plank, 0.6f));
    b.Box({0.3f, 0.45f, 0.49f}, {0.16f, 0.14f, 0.02f}, trim);
    return b.Build("Shed");
  });
}

std::shared_ptr<const Mesh> GardenBedMesh(World& w) {
  return SharedMesh(w, "GardenBed", [] {
    MeshBuilder b;
    b.Box({0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f}, Palette::kWood);
    // The soil tops out at 0.28, 0.04 above the frame, and leaves a 0.1 wooden border around it.
    b.Box({0.0f, 0.25f, 0.0f}, {2.8f, 0.06f, 2.8f}, Palette::kSoil);
    for (int row = 0; row < 4; ++row) {
      // Rows lie at -1.05, -0.35, 0.35 and 1.05, even about the middle. Rows 0 and 2 get cabbages,
      // 1 and 3 carrots.
      const float z = -1.05f + static_cast<float>(row) * 0.7f;
      b.Box({0.0f, 0.3f, z}, {2.6f, 0.08f, 0.3f}, Palette::kSoilDark);
      for (int i = 0; i < 5; ++i) {
        const float x = -1.05f + static_cast<float>(i) * 0.52f;
        if (row % 2 == 0) {
          // Cabbages: a pale heart in dark outer leaves.
          b.Ball({x, 0.42f, z}, {0.36f, 0.26f, 0.36f}, Palette::kLeafDark, 6);
          // The heart's top at 0.58 clears the outer ball's 0.55; lowered by more than 0.03 it
          // would vanish inside the leaves.
          b.Ball({x, 0.48f, z}, {0.22f, 0.2f, 0.22f}, Color(0.62f, 0.82f, 0.4f), 6);
        } else {
          // Carrots: orange shoulders under feathery tops.
          b.Tube({x, 0.37f, z}, 0.1f, 0.08f, 0.06f, Color(0.95f, 0.5f, 0.1f), 5);
          for (int leaf = 0; leaf < 3; ++leaf) {
            // Each leaf leans 18 degrees and is then turned by 0, 120 or 240 about the upright
            // axis, so the three fan out from one carrot.
            const Quaternion q = Quaternion::Euler(18.0f, static_cast<float>(leaf) * 120.0f, 0.0f);
            b.Tube(Vector3{x, 0.5f, z} + q * Vector3{0.0f, 0.0f, 0.03f}, 0.05f, 0.0f, 0.26f, Palette::kLeaf, 3, q);
          }
        }
      }
    }
    return b.Build("GardenBed");
  });
}

std::shared_ptr<const Mesh> ScarecrowMesh(World& w) {
  return SharedMesh(w, "Scarecrow", [] {
    MeshBuilder b;
    const Color straw{0.9f, 0.76f, 0.35f}, shirt{0.7f, 0.18f, 0.14f}, sack{0.82f, 0.72f, 0.52f};
    b.Tube({0.0f, 1.0f, 0.0f}, 0.08f, 0.07f, 2.0f, Palette::kWood, 5);
    b.Box({0.0f, 1.55f, 0.0f}, {1.5f, 0.08f, 0.08f}, Palette::kWood);
    // Spans 1.075 to 1.625, so the crossbar at 1.55 runs through the shirt and comes out as the
    // arms.
    b.Tube({0.0f, 1.35f, 0.0f}, 0.46f, 0.56f, 0.55f, shirt, 6);
    for (float side : {-1.0f, 1.0f}) {
      b.Tube({side * 0.45f, 1.55f, 0.0f}, 0.2f, 0.2f, 0.45f, shirt, 5, Quaternion::Euler(0, 0, 90.0f));
      b.Tube({side * 0.78f, 1.5f, 0.0f}, 0.1f, 0.0f, 0.22f, straw, 4, Quaternion::Euler(0, 0, side * 120.0f));
    }
    b.Ball({0.0f, 1.95f, 0.0f}, {0.36f, 0.4f, 0.36f}, sack, 7);
    b.Ball({-0.07f, 1.99f, 0.16f}, {0.06f, 0.06f, 0.03f}, Palette::kPupil, 4);
    b.Ball({0.07f, 1.99f, 0.16f}, {0.06f, 0.06f, 0.03f}, Palette::kPupil, 4);
    b.Tube({0.0f, 2.13f, 0.0f}, 0.7f, 0.7f, 0.04f, straw, 8);
    // The crown starts at 2.14, inside the brim that ends at 2.15, so no gap shows between them.
    b.Tube({0.0f, 2.24f, 0.0f}, 0.34f, 0.24f, 0.2f, straw, 8);
    return b.Build("Scarecrow");
  });
}

std::shared_ptr<const Mesh> TombstoneMesh(World& w) {
  return SharedMesh(w, "Tombstone", [] {
    const Color stone = Palette::kStone;
    // The tube is a disc lying on its side, as wide and as thick as the slab and centred on the
    // slab's top edge at 1.05, so its upper half rounds the stone off. The two dark boxes of the
    // cross stand 0.015 out from the front face.
    return MeshBuilder()
        .Box({0.0f, 0.08f, 0.0f}, {1.0f, 0.16f, 0.45f}, Shaded(stone, 0.85f))
        .Box({0.0f, 0.6f, 0.0f}, {0.76f, 0.9f, 0.2f}, stone)
        .Tube({0.0f, 1.05f, 0.0f}, 0.76f, 0.76f, 0.2f, stone, 10, Quaternion::Euler(90.0f, 0, 0))
        .Box({0.0f, 0.8f, 0.105f}, {0.08f, 0.4f, 0.02f}, Shaded(stone, 0.6f))
        .Box({0.0f, 0.88f, 0.105f}, {0.26f, 0.08f, 0.02f}, Shaded(stone, 0.6f))
        .Ball({0.25f, 0.2f, 0.12f}, {0.25f, 0.12f, 0.15f}, Color(0.35f, 0.5f, 0.25f), 5)
        .Build("Tombstone");
  });
}

std::shared_ptr<const Mesh> SoilPlotMesh(World& w) {
  return SharedMesh(w, "SoilPlot", [] {
    MeshBuilder b;
    b.Tube({0.0f, 0.0f, 0.0f}, 1.0f, 0.96f, 1.0f, Palette::kSoil, 12);
    for (int i = 0; i < 4; ++i) {
      const float z = -0.3f + static_cast<float>(i) * 0.2f;
      // Half the length of a chord, which keeps each furrow within the round top of radius 0.48: z
      // = 0.3 gives sqrt(0.13) = 0.36, z = 0.1 gives 0.46. The max keeps the root valid if a row
      // is moved past 0.469.
      const float half = std::sqrt(std::max(0.0f, 0.22f - z * z));
      // The cylinder's top is at 0.5, so the ridge stands 0.3 above it in unscaled height.
      b.Box({0.0f, 0.5f, z}, {half * 2.0f, 0.6f, 0.06f}, Palette::kSoilDark);
    }
    return b.Build("SoilPlot");
  });
}

std::shared_ptr<const Mesh> PotMesh(World& w) {
  return SharedMesh(w, "Pot", [] {
    // The body widens upward and ends at 0.4, where the wider rim takes over up to 0.5.
    return MeshBuilder()
        .Tube({0.0f, 0.2f, 0.0f}, 0.42f, 0.56f, 0.4f, Palette::kTerracotta, 10)
        .Tube({0.0f, 0.45f, 0.0f}, 0.62f, 0.62f, 0.1f, Shaded(Palette::kTerracotta, 1.1f), 10)
        .Tube({0.0f, 0.49f, 0.0f}, 0.5f, 0.5f, 0.02f, Palette::kSoilDark, 10)
        .Build("Pot");
  });
}

}  // namespace hw
