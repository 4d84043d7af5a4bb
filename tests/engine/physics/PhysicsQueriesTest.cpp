/*
 * These tests check raycasts, sphere casts, overlap and check queries, bounds and closest points
 * against shapes whose surfaces can be worked out by hand. Each test places colliders through the
 * fixture, runs a query from a known point and compares what comes back with that arithmetic. Most
 * rays run along +Z from the origin, so a hit's distance equals the Z of its point. The queries go
 * through physics() or through the Physics calls that take a world. Later tests change a collider
 * between queries and expect the very next query to see it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace hw::test {
namespace {

// An absolute tolerance, in world units for points and distances and per component for normals.
constexpr float kTol = 1e-3f;

// Compares axis by axis, so a failure shows which component is off.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class PhysicsQueries : public PhysicsFixture {};

// Each shape in front of a ray along +Z from the origin, with where the ray must land.
TEST_F(PhysicsQueries, RaycastHitsEachShapeAtItsSurface) {
  struct Case {
    const char* name;
    // A factory and not a ready collider: the shapes all sit around z = 10 on the same ray, so
    // each may exist only while its own case runs.
    std::function<Collider*()> make;
    Vector3 point, normal;
  };
  const std::vector<Case> cases = {
      {"box", [&] { return Box("box", {0, 0, 10}, {2, 2, 2}); }, {0, 0, 9}, {0, 0, -1}},
      {"sphere", [&] { return Ball("sphere", {0, 0, 10}, 1.5f); }, {0, 0, 8.5f}, {0, 0, -1}},
      {"capsule on X", [&] {
         // Lying along X, the capsule meets the ray with its side, one radius before the centre:
         // 10 - 0.75 = 9.25.
         auto* c = Place("capsule on X", {0, 0, 10})->AddComponent<CapsuleCollider>();
         c->direction = 0;
         c->radius = 0.75f;
         return c;
       }, {0, 0, 9.25f}, {0, 0, -1}},
      {"scaled box", [&] {
         // Scale multiplies size: a depth of 1 scaled by 4 leaves the near face 2 before the
         // centre, at z = 8.
         auto* c = Box("scaled box", {0, 0, 10}, {1, 1, 1});
         c->transform()->SetLocalScale({3, 3, 4});
         return c;
       }, {0, 0, 8}, {0, 0, -1}},
      {"turned box", [&] {
         // The near face stays 1 from the centre along its own normal, but the ray meets it at 30
         // degrees, so along Z the gap is 1 / cos 30 = 1.155 and the hit lies at about 8.845. The
         // normal turns with the box.
         auto* c = Box("turned box", {0, 0, 10}, {2, 2, 2});
         c->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
         return c;
       }, {0, 0, 10 - 1 / std::cos(30 * Mathf::Deg2Rad)}, Quaternion::Euler(0, 30, 0) * Vector3{0, 0, -1}},
      {"capsule cap", [&] {
         // Pointing along Z, the capsule shows the ray its rounded end. Radius and height keep
         // their defaults, which put the tip 1 before the centre.
         auto* c = Place("capsule cap", {0, 0, 10})->AddComponent<CapsuleCollider>();
         c->direction = 2;
         return c;
       }, {0, 0, 9}, {0, 0, -1}},
      {"mesh wall", [&] {
         auto* g = Place("mesh wall", {0, 0, 10});
         g->transform()->SetRotation(Quaternion::Euler(-90, 0, 0));  // the plane's face turns towards -Z
         auto* c = g->AddComponent<MeshCollider>();
         c->sharedMesh = Mesh::Plane();
         return c;
       }, {0, 0, 10}, {0, 0, -1}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Collider* target = tc.make();
    RaycastHit hit;
    // ASSERT leaves the whole test, so after a miss the remaining cases do not run; the trace
    // names the case that failed.
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f));
    EXPECT_EQ(hit.collider, target);
    ExpectNear(hit.point, tc.point);
    ExpectNear(hit.normal, tc.normal);
    EXPECT_NEAR(hit.distance, tc.point.z, kTol);
    EXPECT_EQ(hit.transform, target->transform());
    // The shape has to be gone before the next case. The scaled box, for one, has its face at z =
    // 8 and would hide the turned box at 8.845.
    world().Destroy(target->gameObject());
    StepFrames(1);
  }
}

TEST_F(PhysicsQueries, RaycastReportsTheNearestAndRaycastAllSortsByDistance) {
  // Made in the order far, near, middle, so neither creation order nor its reverse matches the
  // order by distance: 4.5, 11.5, 19.5.
  auto* far = Box("far", {0, 0, 20}, {1, 1, 1});
  auto* near = Box("near", {0, 0, 5}, {1, 1, 1});
  auto* middle = Ball("middle", {0, 0, 12}, 0.5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(world(), Vector3{0, 0, 0}, Vector3{0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_NEAR(hit.distance, 4.5f, kTol);

  const auto all = physics().RaycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider, near);
  EXPECT_EQ(all[1].collider, middle);
  EXPECT_EQ(all[2].collider, far);

  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f)) << "max distance stops short of the nearest";
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction, no hit";
}

// The origin lies within all three shapes around it. Neither their near sides nor the faces the
// ray leaves through, such as the box's at z = 2, count as hits; the first hit is the box ahead.
TEST_F(PhysicsQueries, RayStartingInsideAColliderPassesOutOfIt) {
  Box("around", {0, 0, 0}, {4, 4, 4});
  Ball("ball around", {0, 0, 1}, 3.0f);
  Place("capsule around", {0, 0, 0})->AddComponent<CapsuleCollider>()->direction = 2;
  auto* beyond = Box("beyond", {0, 0, 10}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, beyond);
}

TEST_F(PhysicsQueries, LayerMasksAndTriggersDecideWhatQueriesSee) {
  // Along the ray come hidden (from z = 1.5), zone (2.5) and wall (4.5). Each case expects the
  // nearest one its mask and trigger setting let through, so a filter that fails to skip something
  // shows up as a nearer collider.
  auto* wall = Box("wall", {0, 0, 5}, {4, 4, 1}, 8);
  auto* zone = Box("zone", {0, 0, 3}, {4, 4, 1});
  zone->isTrigger = true;
  auto* hidden = Box("hidden", {0, 0, 2}, {4, 4, 1}, Layers::IgnoreRaycast);
  struct Case {
    const char* name;
    unsigned mask;
    QueryTriggerInteraction triggers;
    Collider* expected;
  };
  const std::vector<Case> cases = {
      {"defaults skip triggers and Ignore Raycast", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, wall},
      {"asked for triggers", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, zone},
      {"all layers", Physics::AllLayers, QueryTriggerInteraction::Ignore, hidden},
      {"only layer 8", Layers::Mask(8), QueryTriggerInteraction::Collide, wall},
      {"a layer nothing is on", Layers::Mask(9), QueryTriggerInteraction::Collide, nullptr},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    RaycastHit ray;
    const bool rayHit = physics().Raycast({0, 0, 0}, {0, 0, 1}, ray, 100.0f, tc.mask, tc.triggers);
    EXPECT_EQ(rayHit ? ray.collider : nullptr, tc.expected);
    RaycastHit sphere;
    const bool sphereHit = physics().SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, sphere, 100.0f, tc.mask, tc.triggers);
    EXPECT_EQ(sphereHit ? sphere.collider : nullptr, tc.expected);
    // This sphere spans z = 0.7 to 5.7 and touches all three boxes, so only the filters decide
    // what is listed.
    const auto overlaps = physics().OverlapSphere({0, 0, 3.2f}, 2.5f, tc.mask, tc.triggers);
    // Only the presence of the expected collider is checked, not the absence of others. With
    // nullptr expected the search finds nothing, which agrees with the false on the other side.
    const bool sawExpected = std::find(overlaps.begin(), overlaps.end(), tc.expected) != overlaps.end();
    EXPECT_EQ(sawExpected, tc.expected != nullptr);
  }
  // The last query passes no trigger setting and so falls back on this flag. The hidden box is
  // still skipped by the default mask, which leaves the zone nearest.
  physics().queriesHitTriggers = true;
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, zone) << "UseGlobal follows queriesHitTriggers";
}

TEST_F(PhysicsQueries, SphereCastStopsWhereTheSphereFirstTouches) {
  auto* wall = Box("wall", {0, 0, 10}, {4, 4, 2});
  auto* ball = Ball("ball", {3, 0, 5}, 1.0f);
  RaycastHit hit;
  ASSERT_TRUE(physics().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, wall);
  // The distance is how far the centre travels: the wall's face is at 9 and the radius is 0.5, so
  // it stops at 8.5. The point is the contact on the wall, not the sphere's centre.
  EXPECT_NEAR(hit.distance, 8.5f, kTol);
  ExpectNear(hit.point, {0, 0, 9});
  ExpectNear(hit.normal, {0, 0, -1});

  // Sideways into the ball: the sphere centres meet 1.5 apart.
  ASSERT_TRUE(physics().SphereCast({0, 0, 5}, 0.5f, {1, 0, 0}, hit, 10.0f));
  EXPECT_EQ(hit.collider, ball);
  EXPECT_NEAR(hit.distance, 1.5f, kTol);
  ExpectNear(hit.point, {2, 0, 5});
  ExpectNear(hit.normal, {-1, 0, 0});

  // The sphere sweeps along X at z = 4.5 to 5.5 and never nears the wall, which begins at z = 9,
  // so the ball is the only entry.
  const auto all = physics().SphereCastAll({0, 0, 5}, 0.5f, {1, 0, 0}, 10.0f);
  ASSERT_EQ(all.size(), 1u);
  // The range of 3 matters: the sphere's front gets to 5 + 3 + 0.5 = 8.5, short of the wall, so a
  // hit could only be the ball it starts in.
  EXPECT_FALSE(physics().SphereCast({3, 0, 5}, 0.5f, {0, 0, 1}, hit, 3.0f)) << "a collider overlapped at the start is not hit";
}

TEST_F(PhysicsQueries, OverlapsListTouchingCollidersOldestFirst) {
  // The names run against the order of creation on purpose: the list must follow creation, giving
  // second, first, third.
  auto* second = Ball("second", {1, 0, 0}, 0.5f);
  auto* first = Box("first", {-1, 0, 0}, {1, 1, 1});
  auto* third = Ball("third", {0, 0, 1}, 0.5f);
  Ball("outside", {5, 0, 0}, 0.5f);
  const auto found = Physics::OverlapSphere(world(), Vector3{0, 0, 0}, 1.0f);
  EXPECT_EQ(found, (std::vector<Collider*>{second, first, third}));
  // Two radii of 0.5 touch while the centres are at most 1 apart, so 0.9 finds the outside ball
  // and 1.1 does not.
  EXPECT_TRUE(physics().CheckSphere({5, 0, 0.9f}, 0.5f));
  EXPECT_FALSE(physics().CheckSphere({5, 0, 1.1f}, 0.5f));

  // Long in X and thin in Z, the box reaches the two colliders on the X axis and misses the third,
  // which starts at z = 0.5. A quarter turn about Y swings its length onto Z and reverses the
  // result.
  const auto boxed = physics().OverlapBox({0, 0, 0}, {1.2f, 0.1f, 0.1f});
  EXPECT_EQ(boxed, (std::vector<Collider*>{second, first}));
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  EXPECT_EQ(physics().OverlapBox({0, 0, 0}, {1.2f, 0.1f, 0.1f}, turned), (std::vector<Collider*>{third}));
  EXPECT_FALSE(physics().CheckBox({0, 3, 0}, {0.5f, 0.5f, 0.5f}));
}

TEST_F(PhysicsQueries, QueriesFollowMovesDisablingAndRefresh) {
  auto* box = Box("box", {0, 0, 10}, {1, 1, 1});
  RaycastHit hit;
  box->transform()->SetPosition({0, 0, 6});
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "a moved transform is seen at once";
  EXPECT_NEAR(hit.distance, 5.5f, kTol);

  // Size is written straight into the field, so Refresh follows before the next query. Half of the
  // new depth puts the near face at 6 - 1.5 = 4.5.
  box->size = {1, 1, 3};
  box->Refresh();
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, kTol);

  box->SetEnabled(false);
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box->SetEnabled(true);
  EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box->gameObject()->SetActive(false);
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(PhysicsQueries, HitsOnABodysChildColliderNameThatChildAndItsBody) {
  // The lid has a collider but no body of its own, so it belongs to the crate's body. A hit then
  // names the lid's collider, while its transform is the body's root and not the lid.
  GameObject* root = Place("crate", {0, 0, 10});
  auto* body = root->AddComponent<Rigidbody>();
  body->isKinematic = true;
  root->AddComponent<BoxCollider>();
  GameObject* lid = Make("lid", root->transform());
  lid->transform()->SetLocalPosition({0, 2, 0});
  auto* lidBox = lid->AddComponent<BoxCollider>();

  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 2, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, lidBox);
  EXPECT_EQ(hit.rigidbody, body);
  EXPECT_EQ(hit.transform, root->transform());
  EXPECT_EQ(lidBox->attachedRigidbody(), body);
  ASSERT_TRUE(physics().SphereCast({0, 2, 0}, 0.2f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, lidBox);
  EXPECT_EQ(physics().OverlapSphere({0, 2, 10}, 0.2f), (std::vector<Collider*>{lidBox}));
}

TEST_F(PhysicsQueries, BoundsAndClosestPointFollowTheShape) {
  auto* box = Box("box", {1, 2, 3}, {2, 4, 6});
  const Bounds b = box->bounds();
  ExpectNear(b.center, {1, 2, 3});
  // Extents are half the size.
  ExpectNear(b.extents, {1, 2, 3});
  // X is clamped to the face at 1 + 1 = 2; the other two coordinates are already within the box
  // and stay.
  ExpectNear(box->ClosestPoint({10, 2, 3}), {2, 2, 3});
  ExpectNear(box->ClosestPoint({1, 2.5f, 3}), {1, 2.5f, 3});  // inside: the point itself
  auto* ball = Ball("ball", {0, 10, 0}, 1.0f);
  ExpectNear(ball->ClosestPoint({0, 10, 5}), {0, 10, 1});
  auto* ground = MeshGround(0.0f);
  ExpectNear(ground->ClosestPoint({3, 4, 5}), {3, 0, 5});
  box->SetEnabled(false);
  EXPECT_EQ(box->bounds().extents, Vector3::zero()) << "out of the simulation: empty";
}

TEST_F(PhysicsQueries, DamagedMeshesAreRefusedWithAWarning) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // The first triangle is whole and faces up, towards the ray; the second names vertex 7 of a mesh
  // with three. The ray at (0.2, 0.2) falls within the first.
  mesh->indices = {0, 2, 1, 0, 7, 1};
  auto* c = Place("broken", {0, 0, 0})->AddComponent<MeshCollider>();
  c->sharedMesh = mesh;
  RaycastHit hit;
  EXPECT_TRUE(physics().Raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit)) << "the sound triangle still collides";
  EXPECT_TRUE(log().Contains("triangles name vertices the mesh does not have"));
  auto* empty = Place("empty", {0, 0, 0})->AddComponent<MeshCollider>();
  // A collider without a mesh must survive Refresh: it logs a warning and keeps empty bounds.
  empty->Refresh();
  EXPECT_TRUE(log().Contains("has no mesh"));
  EXPECT_FALSE(empty->bounds().extents.sqrMagnitude() > 0.0f);
}

}  // namespace
}  // namespace hw::test
