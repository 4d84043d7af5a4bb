/*
 * Builds navigation meshes from small hand-made scenes and checks the queries that read them:
 * nearest point, path, ray and closest edge. Expected values follow from the geometry, since the
 * mesh ends half a metre, the agent's radius, from the field's edge and from the wall. Further
 * tests cover which objects go into a build, what bad settings or broken mesh data do to it, and
 * how loading a scene orders building the mesh and placing agents. A refused build keeps the old
 * mesh, whereas a build that finds no static geometry succeeds and leaves none.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "tests/engine/nav/NavTestScene.h"

namespace hw::test {
namespace {

float PathLength(const NavMeshPath& p) {
  // Counting from 1 gives a length of 0 for a path with no corners or just one.
  float d = 0.0f;
  for (size_t i = 1; i < p.corners.size(); ++i) d += Vector3::Distance(p.corners[i - 1], p.corners[i]);
  return d;
}

TEST_F(NavFixture, BuildReportsPolygonsAndLogsThem) {
  BuildFieldWithWall();
  EXPECT_GT(nav().polygonCount(), 0);
  EXPECT_TRUE(nav().hasNavMesh());
  EXPECT_TRUE(log().Contains(LogLevel::Info, "Navigation mesh built: " + std::to_string(nav().polygonCount()) + " polygons"));
  // The ground is walkable to within the agent radius of its 20 m edge.
  EXPECT_NEAR(nav().bounds().max().x, 19.5f, 0.3f);
}

TEST_F(NavFixture, SamplePositionFindsTheNearestGroundPoint) {
  BuildFieldWithWall();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vector3 point;
    float maxDistance;
    bool found;
    Vector3 expected;
  };
  // The wall's face is at x -1, so x -1.2 lies inside the half metre of clearance and moves 0.3 m
  // out to -1.5. The point at x 40 is over 20 m from the mesh, far beyond its limit of 5. With an
  // infinite limit, even a point 50 m below the ground is found.
  const Case cases[] = {
      {"just above the ground", {5, 0.5f, 5}, 1.0f, true, {5, 0, 5}},
      {"beside the wall snaps out of its clearance", {-1.2f, 0, 3}, 1.0f, true, {-1.5f, 0, 3}},
      {"farther than the limit", {5, 3, 5}, 1.0f, false, {}},
      {"off the field", {40, 0, 0}, 5.0f, false, {}},
      {"negative distance", {5, 0, 5}, -1.0f, false, {}},
      {"not a number", {nan, 0, 5}, 1.0f, false, {}},
      {"unbounded distance", {5, -50, 5}, std::numeric_limits<float>::infinity(), true, {5, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new hit for each case, so that its flag can come from this call alone.
    NavMeshHit hit;
    EXPECT_EQ(nav().SamplePosition(c.point, c.maxDistance, &hit), c.found);
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    EXPECT_NEAR(hit.position.x, c.expected.x, 0.15f);
    EXPECT_NEAR(hit.position.y, c.expected.y, 0.051f) << "the surface is within half a cell height of the ground";
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.15f);
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.point, hit.position), 1e-4f);
  }
}

TEST_F(NavFixture, PathGoesAroundTheWall) {
  BuildFieldWithWall();
  NavMeshPath path;
  ASSERT_TRUE(nav().CalculatePath({-8, 0, 0}, {8, 0, 0}, &path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // A straight path has two corners, so a way round the wall needs at least one more.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(Flat(path.corners.front(), {-8, 0, 0}), 0.01f);
  EXPECT_LT(Flat(path.corners.back(), {8, 0, 0}), 0.01f);
  for (const Vector3& c : path.corners) EXPECT_FALSE(InsideWall(c)) << c.x << ", " << c.z;
  // Round one end of the wall, half a metre clear of its corners: (-1.5, 10.5) and (1.5, 10.5).
  const float around = 2.0f * std::sqrt(6.5f * 6.5f + 10.5f * 10.5f) + 3.0f;
  // The sum is about 27.7 m: two slanting legs of 12.35 m and 3 m along the wall's end.
  EXPECT_NEAR(PathLength(path), around, 0.6f);
}

TEST_F(NavFixture, PathEndsTellWhetherTheyCanBeReached) {
  BuildFieldWithWall();
  struct Case {
    const char* what;
    Vector3 from, to;
    bool found;
    NavMeshPathStatus status;
  };
  const Case cases[] = {
      {"straight across open ground", {-8, 0, 15}, {8, 0, 15}, true, NavMeshPathStatus::PathComplete},
      {"onto the wall's top, which nothing climbs", {-8, 0, 0}, {0, 3, 0}, true, NavMeshPathStatus::PathPartial},
      {"to a point far off the field", {-8, 0, 0}, {80, 0, 0}, true, NavMeshPathStatus::PathPartial},
      {"from a point off the field", {80, 0, 0}, {-8, 0, 0}, false, NavMeshPathStatus::PathInvalid},
      {"to the far end of the floats, refused without a hang", {-8, 0, 0}, {3e38f, 3e38f, -3e38f}, false, NavMeshPathStatus::PathInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshPath path;
    path.corners.push_back({1, 2, 3});  // stale corners must not survive
    // A partial path still counts as found, and its status is the sign that it does not reach the
    // goal. A caller that needs to arrive must look at the status as well.
    EXPECT_EQ(nav().CalculatePath(c.from, c.to, &path), c.found);
    EXPECT_EQ(path.status, c.status);
    EXPECT_EQ(path.corners.empty(), !c.found);
    // The last corner is not compared with the goal, because a partial path ends short of it.
    if (c.found) {
      EXPECT_LT(Flat(path.corners.front(), c.from), 0.01f);
    }
  }
}

TEST_F(NavFixture, OnlyActiveStaticMeshesAreWalkedAround) {
  // Each obstacle fails one condition: the wall is active but not static, the box is static but
  // inactive. Both paths run straight through where they stand, so two corners show that they were
  // left out.
  AddFieldWithWall(world(), /*wallIsStatic=*/false);
  GameObject* hidden = AddStaticBox(world(), "Hidden", {0, 1.5f, 15}, {2, 3, 2});
  hidden->SetActive(false);
  ASSERT_TRUE(nav().Build());
  NavMeshPath path;
  ASSERT_TRUE(nav().CalculatePath({-8, 0, 0}, {8, 0, 0}, &path));
  EXPECT_EQ(path.corners.size(), 2u);
  ASSERT_TRUE(nav().CalculatePath({-8, 0, 15}, {8, 0, 15}, &path));
  // The same path object is used again, so this also shows that its earlier corners were replaced.
  EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(NavFixture, RaycastStopsAtTheWallsClearance) {
  BuildFieldWithWall();
  NavMeshHit hit;
  EXPECT_TRUE(nav().Raycast({-8, 0, 0}, {8, 0, 0}, &hit));
  EXPECT_TRUE(hit.hit);
  // Starting at x -8, the ray meets the edge of the clearance at -1.5, after 6.5 m. The normal
  // points back along -x, towards the start.
  EXPECT_NEAR(hit.position.x, -1.5f, 0.15f);
  EXPECT_NEAR(hit.distance, 6.5f, 0.15f);
  EXPECT_LT(hit.normal.x, -0.9f);
  EXPECT_FALSE(nav().Raycast({-8, 0, 15}, {8, 0, 15}, &hit));
  // The hit from the first ray is passed in again, and a clear ray must reset its flag.
  EXPECT_FALSE(hit.hit);
  EXPECT_TRUE(nav().Raycast({80, 0, 0}, {8, 0, 0}, &hit)) << "a ray from off the mesh is stopped at once";
  EXPECT_EQ(hit.distance, 0.0f);
}

TEST_F(NavFixture, ClosestEdgeIsTheWallsClearance) {
  BuildFieldWithWall();
  NavMeshHit hit;
  ASSERT_TRUE(nav().FindClosestEdge({-3, 0, 0}, &hit));
  // From x -3 the nearest edge is the wall's clearance at -1.5, much closer than the rim of the
  // field.
  EXPECT_NEAR(hit.position.x, -1.5f, 0.15f);
  EXPECT_NEAR(hit.distance, 1.5f, 0.15f);
  EXPECT_FALSE(nav().FindClosestEdge({80, 0, 0}, &hit));
}

TEST_F(NavFixture, WithoutStaticGeometryEveryQueryFails) {
  AddStaticBox(world(), "Loose", {0, 0, 0}, {10, 0.1f, 10}, /*isStatic=*/false);
  // Finding nothing to build from is not an error: the call succeeds and leaves no mesh.
  ASSERT_TRUE(nav().Build());
  EXPECT_FALSE(nav().hasNavMesh());
  EXPECT_EQ(nav().polygonCount(), 0);
  NavMeshHit hit;
  NavMeshPath path;
  EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, 10, &hit));
  EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {1, 0, 1}, &path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_FALSE(nav().FindClosestEdge({0, 0, 0}, &hit));
  // Stepping the World must also work while there is no mesh.
  StepFrames(2);
}

TEST_F(NavFixture, RefusedBuildKeepsThePreviousMesh) {
  BuildFieldWithWall();
  const int polygons = nav().polygonCount();
  struct Case {
    const char* what;
    std::function<void(NavMeshBuildSettings&)> spoil;
    const char* error;
  };
  // Each case spoils one setting and names a word that the logged error must contain.
  const Case cases[] = {
      {"negative radius", [](NavMeshBuildSettings& s) { s.agentRadius = -1; }, "agentRadius"},
      {"climb above the height", [](NavMeshBuildSettings& s) { s.agentClimb = 3; }, "agentClimb"},
      {"cell size not a number", [](NavMeshBuildSettings& s) { s.cellSize = std::nanf(""); }, "cellSize"},
      {"steeper than walls", [](NavMeshBuildSettings& s) { s.agentSlope = 90; }, "agentSlope"},
      {"level too big for the grid", [](NavMeshBuildSettings& s) { s.maxGridCells = 1000; }, "voxel grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the log ties the error to this case, and fresh settings keep the previous case's
    // bad value out of it.
    world().log().Clear();
    nav().settings = NavMeshBuildSettings{};
    c.spoil(nav().settings);
    EXPECT_FALSE(nav().Build());
    EXPECT_TRUE(log().Contains(LogLevel::Error, c.error));
    // The count and a working path together show that the mesh in use was not touched by the
    // failed build.
    EXPECT_EQ(nav().polygonCount(), polygons);
    NavMeshPath path;
    EXPECT_TRUE(nav().CalculatePath({-8, 0, 0}, {8, 0, 0}, &path));
  }
}

TEST_F(NavFixture, BrokenMeshDataIsSkipped) {
  AddGround(world(), 20.0f);
  auto broken = std::make_shared<Mesh>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  broken->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {nan, 0, 0}};
  // The first triangle is sound. The second uses the vertex that is not a number, the third an
  // index beyond the four vertices, and the final 5 is left over without a full triangle.
  broken->indices = {0, 2, 1, 0, 3, 1, 0, 99, 1, 5};
  GameObject* g = world().CreateGameObject("Broken");
  g->isStatic = true;
  g->AddComponent<MeshFilter>()->sharedMesh = broken;
  ASSERT_TRUE(nav().Build());
  NavMeshHit hit;
  EXPECT_TRUE(nav().SamplePosition({3, 0, 3}, 0.5f, &hit));
  // The ground is 20 m wide, so its edge is at 10 and the mesh ends at 9.5.
  EXPECT_NEAR(nav().bounds().max().x, 9.5f, 0.3f) << "the bad vertex must not stretch the grid";
}

TEST_F(NavFixture, MirroredFloorIsStillWalkable) {
  GameObject* ground = AddGround(world(), 20.0f);
  // A negative scale on one axis reverses the winding of the triangles, which would make the floor
  // seem to face down if the build did not allow for it.
  ground->transform()->SetLocalScale({-2, 1, 2});
  ASSERT_TRUE(nav().Build());
  EXPECT_GT(nav().polygonCount(), 0);
}

TEST(NavMeshSceneLoad, LoadingASceneBuildsItsMeshAndThenPlacesItsAgents) {
  auto world = MakeWorld();
  world->RegisterScene("Field", [](World& w) {
    AddFieldWithWall(w);
    AddAgent(w, {-8, 0, 0});
  });
  // Nowhere near the field's mesh.
  world->RegisterScene("Far", [](World& w) {
    AddGround(w, 20.0f)->transform()->SetPosition({100, 0, 0});
    AddAgent(w, {100, 0, 0});
  });
  world->RegisterScene("Empty", [](World& w) { AddAgent(w, {0, 0, 0}, "Stray"); });
  // Each scene has a single agent, so the one found belongs to the scene loaded last.
  const auto agentOnMesh = [&] { return world->FindObjectOfType<NavMeshAgent>()->isOnNavMesh(); };
  ASSERT_TRUE(world->LoadSceneNow("Field"));
  auto& nav = world->Local<NavMeshSystem>();
  EXPECT_GT(nav.polygonCount(), 0);
  EXPECT_EQ(world->log().Count("Navigation mesh built"), 1) << "built once, after every object of the scene exists";
  EXPECT_TRUE(agentOnMesh());

  // If this agent were placed before the new mesh exists, it would be measured against the first
  // field, about 80 m away, and the warning would be logged.
  ASSERT_TRUE(world->LoadSceneNow("Far"));
  EXPECT_TRUE(agentOnMesh());
  EXPECT_FALSE(world->log().Contains(LogLevel::Warning, "not close enough")) << "agents wait for the new scene's mesh";

  // A refused build keeps the old mesh, and the new scene's agents are placed on it.
  nav.settings.maxGridCells = 10;
  // The scene is loaded a second time, so the mesh that is kept is the one from its first load and
  // fits the new agent's place.
  ASSERT_TRUE(world->LoadSceneNow("Far"));
  EXPECT_TRUE(world->log().Contains(LogLevel::Error, "Navigation mesh not built"));
  EXPECT_TRUE(agentOnMesh());

  // With the small grid limit still set, the next build could be refused, and the old mesh would
  // stay.
  nav.settings = NavMeshBuildSettings{};
  ASSERT_TRUE(world->LoadSceneNow("Empty"));
  // This scene has no geometry, so its build succeeds and replaces the earlier mesh with none.
  EXPECT_FALSE(nav.hasNavMesh());
  EXPECT_FALSE(agentOnMesh());
}

TEST(NavMeshSceneLoad, SystemMadeAfterTheLoadBuildsAtFirstUse) {
  auto world = MakeWorld();
  world->RegisterScene("Field", [](World& w) { AddFieldWithWall(w); });
  ASSERT_TRUE(world->LoadSceneNow("Field"));
  NavMeshHit hit;
  // The scene has no agents and nothing has asked for the navigation system yet. It is made here,
  // after the load, and the query must find a mesh without a call to Build.
  EXPECT_TRUE(world->Local<NavMeshSystem>().SamplePosition({5, 0, 5}, 1, &hit));
}

}  // namespace
}  // namespace hw::test
