// The debug view's wireframes come from the World's colliders and navigation
// mesh, and collecting them changes nothing.
#include <gtest/gtest.h>

#include "engine/mesh/MeshFilter.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "render/DebugShapes.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

using render::DebugLine;
using render::DebugShapes;

class DebugShapesTest : public WorldFixture {
 protected:
  std::vector<DebugLine> Collect() {
    std::vector<DebugLine> lines;
    DebugShapes::Collect(world(), lines);
    return lines;
  }
};

// The box's centre of 0.5 is scaled by 2 to a height of 1, and its half size becomes 1, so it
// spans 0 to 2 in y and 9 to 11 in x around the crate. A box has 12 edges, hence 12 lines.
TEST_F(DebugShapesTest, BoxesFollowTheirObjectsPoseAndScale) {
  GameObject* crate = Make("Crate");
  crate->transform()->SetPosition({10, 0, 0});
  crate->transform()->SetLocalScale({2, 2, 2});
  auto* box = crate->AddComponent<BoxCollider>();
  box->center = {0, 0.5f, 0};
  StepFrames(1);
  const auto lines = Collect();
  ASSERT_EQ(lines.size(), 12u);
  // Starts the bounds at a real corner; starting at the origin would wrongly pull them towards it.
  Vector3 lo = lines[0].from, hi = lines[0].from;
  for (const DebugLine& l : lines) {
    for (Vector3 p : {l.from, l.to}) {
      lo = Vector3::Min(lo, p);
      hi = Vector3::Max(hi, p);
    }
    EXPECT_EQ(l.color, DebugShapes::kCollider);
  }
  EXPECT_EQ(lo, (Vector3{9, 0, -1}));
  EXPECT_EQ(hi, (Vector3{11, 2, 1}));
}

TEST_F(DebugShapesTest, TriggersStandOutAndDisabledCollidersAreLeftOut) {
  auto* trigger = Make("Zone")->AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  Make("Off")->AddComponent<BoxCollider>()->SetEnabled(false);
  StepFrames(1);
  const auto lines = Collect();
  ASSERT_FALSE(lines.empty());
  // Covers both rules at once: the disabled box is no trigger, so its lines would show up in
  // another colour.
  for (const DebugLine& l : lines) EXPECT_EQ(l.color, DebugShapes::kTrigger);
}

TEST_F(DebugShapesTest, NavigationSurfaceShowsWithoutBeingMadeByTheView) {
  Collect();
  // TryLocal returns null when the system is absent, whereas Local further down creates it, so the
  // check itself must use TryLocal.
  EXPECT_EQ(world().TryLocal<NavMeshSystem>(), nullptr) << "looking must not add navigation to a World";

  GameObject* ground = Make("Ground");
  ground->isStatic = true;
  ground->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane();
  ASSERT_TRUE(world().Local<NavMeshSystem>().Build());
  const auto lines = Collect();
  ASSERT_FALSE(lines.empty());
  for (const DebugLine& l : lines) {
    EXPECT_EQ(l.color, DebugShapes::kNavMesh);
    EXPECT_NEAR(l.from.y, 0.05f, 0.3f);
    // The plane reaches 5 units either way from its centre; the extra 0.01 allows for rounding.
    // The height check is looser, accepting -0.25 to 0.35.
    EXPECT_LE(std::fabs(l.from.x), 5.01f);
  }
}

}  // namespace
}  // namespace hw::test
