// The bot's route over the navigation mesh: around a wall rather than into
// it, planned again when the destination moves, and straight where there is
// no mesh to plan on.
#include "game/bots/BotRoute.h"

#include "tests/engine/nav/NavTestScene.h"

namespace hw::test {
namespace {

class BotRouteTest : public NavFixture {
 protected:
  /// Walks from `from` along the route in 0.1 m steps; returns where it ends.
  Vector3 Follow(BotRoute& route, Vector3 from, int maxSteps, bool* touchedWall = nullptr) {
    Vector3 at = from;
    for (int i = 0; i < maxSteps; ++i) {
      const Vector3 dir = route.Steer(nav(), at, i * 0.05, 0.5f);
      if (dir == Vector3{}) break;
      at += dir * 0.1f;
      if (touchedWall && InsideWall(at)) *touchedWall = true;
    }
    return at;
  }
};

TEST_F(BotRouteTest, GoesAroundTheWallToItsDestination) {
  BuildFieldWithWall();
  BotRoute route;
  route.SetDestination({6.0f, 0.0f, 0.0f});
  const Vector3 first = route.Steer(nav(), {-6.0f, 0.0f, 0.0f}, 0.0, 0.5f);
  EXPECT_GT(std::abs(first.z), 0.5f) << "the first leg heads for the wall's end, not through it";
  EXPECT_NEAR(first.magnitude(), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(first.y, 0.0f);
  bool touchedWall = false;
  const Vector3 end = Follow(route, {-6.0f, 0.0f, 0.0f}, 1000, &touchedWall);
  EXPECT_FALSE(touchedWall);
  EXPECT_LE(Flat(end, {6.0f, 0.0f, 0.0f}), 0.5f);
  EXPECT_EQ(route.Steer(nav(), end, 100.0, 0.5f), Vector3{}) << "arrived: no more walking";
}

TEST_F(BotRouteTest, AMovedDestinationIsPlannedAgain) {
  BuildFieldWithWall();
  BotRoute route;
  route.SetDestination({-6.0f, 0.0f, 5.0f});
  const Vector3 before = route.Steer(nav(), {-6.0f, 0.0f, 0.0f}, 0.0, 0.5f);
  EXPECT_GT(before.z, 0.99f);
  const std::vector<Vector3> planned = route.corners();
  // A nudge smaller than the replanning distance keeps the path.
  route.SetDestination({-6.2f, 0.0f, 5.0f});
  route.Steer(nav(), {-6.0f, 0.0f, 0.0f}, 0.05, 0.5f);
  EXPECT_EQ(route.corners(), planned);
  route.SetDestination({-6.0f, 0.0f, -5.0f});
  const Vector3 after = route.Steer(nav(), {-6.0f, 0.0f, 0.0f}, 0.1, 0.5f);
  EXPECT_LT(after.z, -0.99f);
}

TEST_F(BotRouteTest, WithoutAMeshItWalksStraight) {
  BotRoute route;
  route.SetDestination({3.0f, 0.0f, 4.0f});
  const Vector3 dir = route.Steer(nav(), {}, 0.0, 0.5f);
  EXPECT_NEAR(dir.x, 0.6f, 1e-4f);
  EXPECT_NEAR(dir.z, 0.8f, 1e-4f);
  route.Clear();
  EXPECT_EQ(route.Steer(nav(), {}, 0.0, 0.5f), Vector3{}) << "no destination, no walking";
}

}  // namespace
}  // namespace hw::test
