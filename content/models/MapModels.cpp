/*
 * Composes the meshes of buildings, plants and ground cover from coloured primitives, and shapes
 * the raised ground of a map with its grass. MapLookMesh finds a look's builder by name through
 * BuildLook and has SharedMesh keep the result for the World. Larger looks are written in metres
 * and shrunk by UnitLook, while the small ones are composed directly at unit size. TerrainMesh and
 * TerrainTuftsMesh both take their heights from the map's GroundHeight, so the grass follows the
 * ground, and both build anew on every call. Scatter comes from PatternHash, so a look is the same
 * in every run.
 */
#include "content/models/MapModels.h"

#include <algorithm>
#include <cmath>

#include "content/maps/MapLayout.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace hw {

namespace {

const Color kCream{0.88f, 0.82f, 0.7f};
const Color kSlate{0.3f, 0.32f, 0.38f};
const Color kWindow{0.22f, 0.3f, 0.4f};
const Color kTrim{0.95f, 0.93f, 0.88f};
const Color kMarble{0.86f, 0.86f, 0.84f};
const Color kWater{0.35f, 0.6f, 0.85f};
const Color kBarnRed{0.62f, 0.16f, 0.12f};
const Color kHay{0.88f, 0.74f, 0.36f};
const Color kGravel{0.78f, 0.72f, 0.6f};

/// A gable roof: a prism of `size` with its ridge along x at the top.
const Mesh& UnitGable() {
  // Vertices 2 and 5 are the ridge. The eight triangles are the two ends, two for each slope and
  // two for the underside. No normals are given, because MeshBuilder works them out from the
  // winding, so the index order must keep every face pointing outwards.
  static const Mesh gable = [] {
    Mesh m;
    m.vertices = {{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.0f},
                  {0.5f, -0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.0f}};
    m.indices = {0, 1, 2, 3, 5, 4, 0, 2, 3, 3, 2, 5, 1, 4, 2, 2, 4, 5, 0, 3, 1, 1, 3, 4};
    return m;
  }();
  return gable;
}

/// Builds a look in metres at its design size, then shrinks it to the unit
/// block that the level scales back to the block's size.
class UnitLook {
 public:
  // Each component of the design size must be non-zero. For the manor's 22 x 7 x 10, walls centred
  // at y = 2.6 and 4.2 high become 0.371 and 0.6; a block of the design size scales them back to
  // metres, and any other size stretches the whole look.
  explicit UnitLook(Vector3 design) : inv_{1.0f / design.x, 1.0f / design.y, 1.0f / design.z} {}
  UnitLook& Box(Vector3 c, Vector3 s, Color col) {
    b_.Box(Vector3::Scale(c, inv_), Vector3::Scale(s, inv_), col);
    return *this;
  }
  UnitLook& Ball(Vector3 c, Vector3 s, Color col, int segments = 7) {
    b_.Ball(Vector3::Scale(c, inv_), Vector3::Scale(s, inv_), col, segments);
    return *this;
  }
  /// An upright tube; `d` is its diameter across both ways.
  UnitLook& Tube(Vector3 c, float bottom, float top, float height, Color col, int segments = 10) {
    // MeshBuilder's tube has one diameter for both directions, but the shrink differs by axis. So
    // the tube is made in metres first and then scaled as a mesh: a manor column 0.4 across
    // becomes 0.018 in x and 0.04 in z, and is round again once the block is scaled up.
    b_.Shape(TubeMesh(bottom, top, height, segments), Vector3::Scale(c, inv_), inv_, Quaternion::identity(), col);
    return *this;
  }
  UnitLook& Gable(Vector3 c, Vector3 s, Color col) {
    b_.Shape(UnitGable(), Vector3::Scale(c, inv_), Vector3::Scale(s, inv_), Quaternion::identity(), col);
    return *this;
  }
  std::shared_ptr<const Mesh> Build(const std::string& name) const { return b_.Build(name); }

 private:
  // Returns a copy, since the built mesh is released on return. The white is a placeholder: Shape
  // reads only the triangles' positions and gives them its own colour.
  static Mesh TubeMesh(float bottom, float top, float height, int segments) {
    const std::shared_ptr<const Mesh> built = MeshBuilder().Tube({}, bottom, top, height, Color::white(), segments).Build("");
    return *built;
  }
  Vector3 inv_;
  MeshBuilder b_;
};

// ---------------------------------------------------------------- the estate

std::shared_ptr<const Mesh> Manor() {
  UnitLook m({22.0f, 7.0f, 10.0f});
  m.Box({0.0f, 0.3f, 0.0f}, {22.2f, 0.6f, 10.2f}, Grey(0.55f));         // plinth
  m.Box({0.0f, 2.6f, 0.0f}, {21.6f, 4.2f, 9.6f}, kCream);               // walls
  m.Box({0.0f, 4.75f, 0.0f}, {22.0f, 0.25f, 10.0f}, kTrim);             // cornice
  m.Gable({0.0f, 5.9f, 0.0f}, {21.6f, 2.1f, 9.6f}, kSlate);             // roof
  for (float x : {-7.5f, 7.5f}) {
    // The shaft starts at 5.6, below the roof's surface, which is at about 6.4 where z is 1.2, so
    // no gap shows under it.
    m.Box({x, 6.4f, 1.2f}, {0.9f, 1.6f, 0.9f}, Shaded(kCream, 0.8f));  // chimneys
    m.Box({x, 7.2f, 1.2f}, {1.05f, 0.15f, 1.05f}, Grey(0.4f));
  }
  // Two rows of windows on both long sides, the door and its portico in the middle of the south face.
  for (int i = 0; i < 8; ++i) {
    const float x = -9.1f + 2.6f * static_cast<float>(i);
    for (float y : {1.7f, 3.6f}) {
      // Leaves out the lower windows at x = -1.3 and 1.3, where the portico stands. The test comes
      // before the loop over the sides, so the north face has the same gap.
      if (std::abs(x) < 1.5f && y < 2.0f) continue;
      for (float side : {-1.0f, 1.0f}) {
        // The wall ends at 4.8, the trim at 4.85 and the pane at 4.88. Each layer stands a little
        // further out, so that no two faces share a plane and flicker.
        m.Box({x, y, side * 4.82f}, {1.3f, 1.4f, 0.06f}, kTrim);
        m.Box({x, y, side * 4.86f}, {1.0f, 1.1f, 0.04f}, kWindow);
      }
    }
  }
  m.Box({0.0f, 1.5f, -4.86f}, {1.5f, 2.4f, 0.08f}, Shaded(Palette::kWood, 0.6f));
  m.Box({0.0f, 4.1f, -5.4f}, {5.0f, 0.4f, 1.4f}, kTrim);
  m.Gable({0.0f, 4.85f, -5.4f}, {5.0f, 1.1f, 1.4f}, kTrim);
  for (float x : {-2.2f, -0.8f, 0.8f, 2.2f}) m.Tube({x, 2.1f, -5.7f}, 0.4f, 0.34f, 3.6f, kTrim, 8);
  m.Box({0.0f, 0.15f, -5.9f}, {5.6f, 0.3f, 1.4f}, Grey(0.7f));         // steps
  return m.Build("Manor");
}

std::shared_ptr<const Mesh> EstateWall() {
  UnitLook m({10.0f, 2.0f, 0.8f});
  m.Box({0.0f, 0.9f, 0.0f}, {10.0f, 1.8f, 0.7f}, Color(0.62f, 0.55f, 0.48f));
  m.Box({0.0f, 1.9f, 0.0f}, {10.0f, 0.2f, 0.85f}, Color(0.75f, 0.7f, 0.62f));
  // Slightly longer and deeper than the wall, so these course lines stand 1 cm out of its faces
  // instead of being buried in it.
  for (float y : {0.45f, 0.9f, 1.35f}) m.Box({0.0f, y, 0.0f}, {10.02f, 0.05f, 0.72f}, Color(0.5f, 0.44f, 0.38f));
  return m.Build("EstateWall");
}

std::shared_ptr<const Mesh> Fountain() {
  UnitLook m({4.0f, 1.6f, 4.0f});
  m.Tube({0.0f, 0.3f, 0.0f}, 4.0f, 4.0f, 0.6f, kMarble, 16);
  // Tubes are closed solids, so the basin is not hollow. The water is a disc whose top, at 0.61,
  // lies 1 cm above the stone's 0.6; lower it and the marble hides it. The upper bowl works the
  // same way.
  m.Tube({0.0f, 0.55f, 0.0f}, 3.5f, 3.5f, 0.12f, kWater, 16);
  m.Tube({0.0f, 0.9f, 0.0f}, 0.5f, 0.35f, 0.9f, kMarble, 8);
  m.Tube({0.0f, 1.4f, 0.0f}, 0.6f, 1.4f, 0.25f, kMarble, 12);
  m.Tube({0.0f, 1.52f, 0.0f}, 1.1f, 1.1f, 0.04f, kWater, 12);
  return m.Build("Fountain");
}

std::shared_ptr<const Mesh> Statue() {
  UnitLook m({1.2f, 3.0f, 1.2f});
  m.Box({0.0f, 0.6f, 0.0f}, {1.2f, 1.2f, 1.2f}, Grey(0.62f));
  m.Box({0.0f, 1.25f, 0.0f}, {1.0f, 0.1f, 1.0f}, Grey(0.7f));
  m.Tube({0.0f, 1.85f, 0.0f}, 0.6f, 0.4f, 1.1f, kMarble, 8);
  m.Ball({0.0f, 2.65f, 0.0f}, {0.36f, 0.42f, 0.36f}, kMarble, 7);
  m.Tube({0.3f, 2.3f, 0.05f}, 0.14f, 0.12f, 0.9f, kMarble, 5);
  return m.Build("Statue");
}

std::shared_ptr<const Mesh> Topiary() {
  UnitLook m({1.2f, 2.4f, 1.2f});
  m.Box({0.0f, 0.3f, 0.0f}, {0.9f, 0.6f, 0.9f}, Palette::kTerracotta);
  m.Tube({0.0f, 0.75f, 0.0f}, 0.12f, 0.12f, 0.4f, Palette::kWood, 5);
  m.Tube({0.0f, 1.65f, 0.0f}, 1.15f, 0.05f, 1.5f, Palette::kLeafDark, 8);
  m.Ball({0.0f, 1.2f, 0.0f}, {1.1f, 0.6f, 1.1f}, Shaded(Palette::kLeafDark, 1.15f), 8);
  return m.Build("Topiary");
}

std::shared_ptr<const Mesh> Greenhouse() {
  UnitLook m({6.0f, 3.5f, 4.0f});
  const Color glass{0.7f, 0.88f, 0.9f}, frame = kTrim;
  m.Box({0.0f, 0.2f, 0.0f}, {6.0f, 0.4f, 4.0f}, Grey(0.6f));
  m.Box({0.0f, 1.3f, 0.0f}, {5.8f, 1.8f, 3.8f}, glass);
  m.Gable({0.0f, 2.85f, 0.0f}, {5.8f, 1.3f, 3.8f}, Shaded(glass, 0.92f));
  // Seven posts make six panes, spaced 5.8 / 6 = 0.967 from -2.9 to 2.9. They are 3.84 deep
  // against the glass's 3.8, so they show on both faces.
  for (int i = 0; i <= 6; ++i) {
    const float x = -2.9f + static_cast<float>(i) * (5.8f / 6.0f);
    m.Box({x, 1.3f, 0.0f}, {0.08f, 1.82f, 3.84f}, frame);
  }
  m.Box({0.0f, 2.2f, 0.0f}, {5.84f, 0.08f, 3.84f}, frame);
  m.Box({0.0f, 3.48f, 0.0f}, {5.9f, 0.08f, 0.12f}, frame);
  for (int i = 0; i < 5; ++i) m.Ball({-2.2f + 1.1f * static_cast<float>(i), 0.75f, 1.2f}, {0.7f, 0.6f, 0.7f}, Palette::kLeaf, 6);
  return m.Build("Greenhouse");
}

// ---------------------------------------------------------------- the hills

std::shared_ptr<const Mesh> Tree() {
  UnitLook m({4.0f, 6.0f, 4.0f});
  m.Tube({0.0f, 1.4f, 0.0f}, 0.6f, 0.4f, 2.8f, Shaded(Palette::kWood, 0.8f), 7);
  const Color leaf = Palette::kLeafDark;
  // The crown is four overlapping balls, shaded lighter the higher they sit, from 1.0 at the
  // bottom to 1.3 at the top.
  m.Ball({0.0f, 3.8f, 0.0f}, {3.6f, 2.8f, 3.6f}, leaf, 8);
  m.Ball({0.8f, 4.6f, 0.5f}, {2.4f, 2.2f, 2.4f}, Shaded(leaf, 1.2f), 7);
  m.Ball({-0.9f, 4.4f, -0.6f}, {2.2f, 2.0f, 2.2f}, Shaded(leaf, 1.1f), 7);
  m.Ball({0.1f, 5.3f, -0.1f}, {1.8f, 1.4f, 1.8f}, Shaded(leaf, 1.3f), 6);
  return m.Build("Tree");
}

std::shared_ptr<const Mesh> Barn() {
  UnitLook m({8.0f, 5.5f, 6.0f});
  m.Box({0.0f, 1.75f, 0.0f}, {8.0f, 3.5f, 6.0f}, kBarnRed);
  m.Gable({0.0f, 4.5f, 0.0f}, {8.4f, 2.0f, 6.4f}, Grey(0.3f));
  m.Box({0.0f, 3.52f, 0.0f}, {8.05f, 0.12f, 6.05f}, kTrim);
  // The big doors on the south face with their white cross braces.
  m.Box({0.0f, 1.3f, -3.02f}, {3.0f, 2.6f, 0.06f}, Shaded(kBarnRed, 0.8f));
  // The bars reach z = -3.08, past the doors' -3.05 and the wall's -3.0, which keeps them visible.
  m.Box({0.0f, 1.3f, -3.06f}, {3.1f, 0.15f, 0.04f}, kTrim);
  m.Box({0.0f, 1.3f, -3.06f}, {0.15f, 2.7f, 0.04f}, kTrim);
  m.Box({0.0f, 2.65f, -3.06f}, {3.2f, 0.15f, 0.04f}, kTrim);
  m.Box({0.0f, 4.3f, -3.06f}, {1.0f, 0.9f, 0.04f}, kTrim);
  m.Box({0.0f, 4.3f, -3.1f}, {0.8f, 0.7f, 0.04f}, Grey(0.2f));
  return m.Build("Barn");
}

std::shared_ptr<const Mesh> Haystack() {
  // A bale is one metre each way, so it needs no UnitLook. The quarter turn about z lays each
  // tube's axis along x, and the inner tubes are 2 and 4 cm longer than the bale, so each ring
  // shows on both end faces.
  MeshBuilder b;
  // A round bale on its side with its end spiral showing.
  b.Tube({0.0f, 0.5f, 0.0f}, 1.0f, 1.0f, 1.0f, kHay, 12, Quaternion::Euler(0, 0, 90.0f));
  b.Tube({0.0f, 0.5f, 0.0f}, 0.6f, 0.6f, 1.02f, Shaded(kHay, 0.85f), 12, Quaternion::Euler(0, 0, 90.0f));
  b.Tube({0.0f, 0.5f, 0.0f}, 0.25f, 0.25f, 1.04f, Shaded(kHay, 0.7f), 8, Quaternion::Euler(0, 0, 90.0f));
  return b.Build("Haystack");
}

std::shared_ptr<const Mesh> Well() {
  UnitLook m({2.0f, 2.8f, 2.0f});
  m.Tube({0.0f, 0.45f, 0.0f}, 2.0f, 2.0f, 0.9f, Grey(0.6f), 10);
  m.Tube({0.0f, 0.88f, 0.0f}, 1.6f, 1.6f, 0.04f, Color(0.15f, 0.22f, 0.3f), 10);
  for (float x : {-0.85f, 0.85f}) m.Box({x, 1.5f, 0.0f}, {0.15f, 1.9f, 0.15f}, Palette::kWood);
  m.Box({0.0f, 2.1f, 0.0f}, {1.8f, 0.12f, 0.12f}, Palette::kWood);
  m.Gable({0.0f, 2.55f, 0.0f}, {2.2f, 0.6f, 1.8f}, Shaded(kBarnRed, 0.8f));
  return m.Build("Well");
}

// ---------------------------------------------------------------- on the ground

std::shared_ptr<const Mesh> GravelPath() {
  MeshBuilder b;
  constexpr int kCells = 16;
  const float cell = 1.0f / kCells;
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      // Brightness runs from 0.9 to 1.02 by cell, which breaks the surface into 256 patches. The
      // squares have only an upper face.
      const float v = 0.9f + 0.12f * PatternHash(x, z, 21);
      b.Shape(UnitSquareMesh(), {-0.5f + (x + 0.5f) * cell, 0.03f, -0.5f + (z + 0.5f) * cell}, {cell, 1.0f, cell},
              Quaternion::identity(), Shaded(kGravel, v));
    }
  }
  // Kerbs along the long sides.
  b.Box({-0.49f, 0.04f, 0.0f}, {0.03f, 0.08f, 1.0f}, Grey(0.62f)).Box({0.49f, 0.04f, 0.0f}, {0.03f, 0.08f, 1.0f}, Grey(0.62f));
  return b.Build("GravelPath");
}

std::shared_ptr<const Mesh> FlowerBed() {
  MeshBuilder b;
  b.Box({0.0f, 0.06f, 0.0f}, {1.0f, 0.12f, 1.0f}, Palette::kSoilDark);
  const Color blooms[] = {{0.9f, 0.25f, 0.35f}, {0.95f, 0.8f, 0.2f}, {0.6f, 0.35f, 0.85f}, {0.98f, 0.95f, 0.95f}};
  for (int i = 0; i < 36; ++i) {
    // The second argument tells the x draw from the z draw; with the same one, all flowers would
    // line up on the diagonal. The range of 0.42 keeps even a leaf ball's radius of 0.06 inside
    // the bed.
    const float x = -0.42f + 0.84f * PatternHash(i, 1, 31), z = -0.42f + 0.84f * PatternHash(i, 2, 31);
    b.Ball({x, 0.2f, z}, {0.12f, 0.2f, 0.12f}, Palette::kLeaf, 4);
    b.Ball({x, 0.3f, z}, {0.1f, 0.07f, 0.1f}, blooms[i % 4], 5);
  }
  return b.Build("FlowerBed");
}

std::shared_ptr<const Mesh> Stones() {
  MeshBuilder b;
  for (int i = 0; i < 9; ++i) {
    const float x = -0.4f + 0.8f * PatternHash(i, 3, 41), z = -0.4f + 0.8f * PatternHash(i, 4, 41);
    const float s = 0.12f + 0.14f * PatternHash(i, 5, 41);
    // Centred at ground level, so the lower half of each stone is buried. The stretch along x
    // makes the random turn visible.
    b.Ball({x, 0.0f, z}, {s * 1.3f, s, s}, Grey(0.55f + 0.2f * PatternHash(i, 6, 41)), 5,
           Quaternion::Euler(0.0f, 360.0f * PatternHash(i, 7, 41), 0.0f));
  }
  return b.Build("Stones");
}

std::shared_ptr<const Mesh> BuildLook(const std::string& look) {
  if (look == "Manor") return Manor();
  if (look == "Wall") return EstateWall();
  if (look == "Fountain") return Fountain();
  if (look == "Statue") return Statue();
  if (look == "Topiary") return Topiary();
  if (look == "Greenhouse") return Greenhouse();
  if (look == "Tree") return Tree();
  if (look == "Barn") return Barn();
  if (look == "Haystack") return Haystack();
  if (look == "Well") return Well();
  if (look == "Path") return GravelPath();
  if (look == "FlowerBed") return FlowerBed();
  if (look == "Stones") return Stones();
  return nullptr;
}

}  // namespace

// The prefix keeps these keys apart from other models' keys in the same store. An unknown look is
// stored as null, so it is not looked up in BuildLook again. Capturing look by reference is fine
// because the builder runs, if at all, before this call returns.
std::shared_ptr<const Mesh> MapLookMesh(World& w, const std::string& look) {
  return SharedMesh(w, "MapLook" + look, [&look] { return BuildLook(look); });
}

std::shared_ptr<const Mesh> TerrainMesh(const MapLayout& map) {
  const float size = map.groundSize;
  // About one cell per metre: a size of 59.5 gives 60 cells. The upper limit bounds the vertex
  // count, so a field of 400 gets 300 cells of 1.33 each.
  const int cells = std::clamp(static_cast<int>(std::ceil(size)), 8, 300);
  const float half = size * 0.5f;
  // The height field counts x and z from its corner, while the map counts from its centre, hence
  // the shift by half the size. The mesh must be placed at minus half the size to match.
  auto height = [&map, half](float x, float z) { return map.GroundHeight(x - half, z - half); };
  std::shared_ptr<Mesh> mesh = Mesh::HeightField(cells, cells, size, size, height);
  mesh->name = "Terrain" + map.name;
  const Color grass = map.groundColour, earth{0.5f, 0.4f, 0.26f}, sunlit{0.62f, 0.7f, 0.34f};
  // The small floor keeps the division by top below valid on a map without hills.
  float top = 0.01f;
  for (const MapHill& h : map.hills) top = std::max(top, h.height);
  mesh->colors.reserve(mesh->vertices.size());
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    const Vector3 v = mesh->vertices[i];
    const float steep = 1.0f - std::clamp(mesh->normals[i].y, 0.0f, 1.0f);
    // Broad patches and a speckle per vertex, as the flat maps' grass shows.
    const float patch = PatternNoise(v.x, v.z, 7.0f, 51);
    // The vertex number is split into two hash coordinates, so the speckle belongs to a vertex and
    // not to a position.
    const float speck = PatternHash(static_cast<int>(i % 1000), static_cast<int>(i / 1000), 52);
    Color c = Color::Lerp(grass, sunlit, 0.45f * v.y / top);
    // Applied after the sunlit mix, so a steep summit still turns brown. A slope of 20 degrees has
    // a normal y of 0.94 and takes 0.3 earth; from about 28 degrees the limit of 0.6 holds and
    // some grass colour stays.
    c = Color::Lerp(c, earth, std::clamp(steep * 5.0f, 0.0f, 0.6f));
    mesh->colors.push_back(Shaded(c, 0.8f + 0.28f * patch + 0.1f * speck));
  }
  return mesh;
}

std::shared_ptr<const Mesh> TerrainTuftsMesh(const MapLayout& map) {
  MeshBuilder b;
  const float half = map.groundSize * 0.5f;
  // One tuft for every four square units, so a field of 60 gets 900.
  const int tufts = static_cast<int>(map.groundSize * map.groundSize * 0.25f);
  const Color blooms[] = {{0.96f, 0.95f, 0.9f}, {0.98f, 0.85f, 0.25f}, {0.85f, 0.45f, 0.75f}};
  for (int i = 0; i < tufts; ++i) {
    // These coordinates are already centred on the map, so GroundHeight takes them without the
    // shift that TerrainMesh needs.
    const float x = -half + map.groundSize * PatternHash(i, 17, 61), z = -half + map.groundSize * PatternHash(i, 23, 62);
    const float y = map.GroundHeight(x, z);
    const float turn = 360.0f * PatternHash(i, 5, 63);
    const Color blade = Shaded(map.groundColour, 0.75f + 0.45f * PatternHash(i, 3, 64));
    // A three-sided spike 0.2 high. Its centre is only 0.08 up, which sinks the base 2 cm into the
    // ground and hides small gaps on slopes.
    b.Tube({x, y + 0.08f, z}, 0.16f, 0.0f, 0.2f, blade, 3, Quaternion::Euler(0.0f, turn, 0.0f));
    // Every ninth tuft has a flower. Dividing by 9 first makes the colours take turns; i % 3 would
    // be 0 at each of these tufts.
    if (i % 9 == 0) b.Ball({x + 0.12f, y + 0.14f, z}, {0.09f, 0.07f, 0.09f}, blooms[(i / 9) % 3], 4);
  }
  return b.Build("TerrainTufts" + map.name);
}

}  // namespace hw
