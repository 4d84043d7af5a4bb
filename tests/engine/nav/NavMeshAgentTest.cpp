/*
 * Steers agents across a square field with a wall in the middle and checks where they end up and
 * what they report on the way. A test sets a destination, which starts a path search, and the
 * World's steps then answer the search, move the simulated agent and copy its place to the
 * transform. The cases interrupt that flow by stopping, warping, disabling, dropping the path,
 * moving the transform or rebuilding the mesh, and check what survives. The last test runs two
 * identically seeded Worlds side by side and requires exactly equal results.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "tests/engine/nav/NavTestScene.h"

namespace hw::test {
namespace {

class AgentFixture : public NavFixture {
 protected:
  void SetUp() override { BuildFieldWithWall(); }
  // Reads the transform, which can differ from the agent's own nextPosition while updatePosition
  // is off.
  Vector3 At(const NavMeshAgent* a) { return a->transform()->position(); }
  /// How far (across the ground) the agent's transform moves in `seconds`.
  float MovedOver(const NavMeshAgent* a, float seconds) {
    // This is the straight distance between start and end, not the length walked, so tests that
    // measure speed use a straight course.
    const Vector3 before = At(a);
    StepSeconds(seconds);
    return Flat(At(a), before);
  }
};

TEST_F(AgentFixture, WalksAroundTheWallAndStopsAtItsStoppingDistance) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 0});
  a->stoppingDistance = 1.5f;
  ASSERT_TRUE(a->isOnNavMesh());
  const Vector3 goal{8, 0, 0};
  ASSERT_TRUE(a->SetDestination(goal));
  // The call does not search by itself: until the next step the path is pending and the remaining
  // distance is reported as infinite.
  EXPECT_TRUE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), std::numeric_limits<float>::infinity());
  StepFrames(1);
  EXPECT_FALSE(a->pathPending());
  EXPECT_TRUE(a->hasPath());
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  // The remaining distance follows the path round the wall, about 27.7 m, and not the straight
  // line of 16 m.
  EXPECT_GT(a->remainingDistance(), 26.0f);
  EXPECT_NEAR(a->destination().x, 8.0f, 0.01f);
  // The walk needs some 26 m at 3.5 m/s, about 7.5 s, so these 840 frames leave a long rest at the
  // end. Checking on each frame catches a corner cut through the wall that the final position
  // would not show.
  for (int frame = 0; frame < 60 * 14; ++frame) {
    StepFrames(1);
    ASSERT_FALSE(InsideWall(At(a))) << "frame " << frame;
    ASSERT_NEAR(At(a).y, 0.0f, 0.06f) << "kept on the ground";
  }
  EXPECT_NEAR(Flat(At(a), goal), 1.5f, 0.1f);
  EXPECT_NEAR(a->remainingDistance(), 1.5f, 0.1f);
  EXPECT_LT(a->velocity().magnitude(), 0.01f);
  EXPECT_TRUE(a->hasPath()) << "arriving keeps the path";
  EXPECT_LT(MovedOver(a, 1.0f), 0.01f);
}

TEST_F(AgentFixture, AskingAgainForTheSameGoalDoesNotCreepCloser) {
  // As a zombie does: the target's position is sent again every half second.
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 15});
  a->stoppingDistance = 1.4f;
  const Vector3 goal{0, 0, 15};
  // The way to the stopping distance is just 6.6 m, so most of these 30 s of asking happen after
  // arrival. If each ask set the agent off again, it would end up closer than 1.4 m.
  for (int ask = 0; ask < 60; ++ask) {
    ASSERT_TRUE(a->SetDestination(goal));
    StepSeconds(0.5f);
  }
  EXPECT_NEAR(Flat(At(a), goal), 1.4f, 0.06f);
}

// A point asked for again keeps the path the agent has; anything else searches anew.
TEST_F(AgentFixture, AskingAgainKeepsThePathUnlessTheGoalMovedOrThePathWasDropped) {
  // The before hook runs between the first and the second request and can drop the path; searches
  // tells whether the second request must start a new search.
  struct Case {
    const char* what;
    Vector3 again;
    void (*before)(NavMeshAgent&);
    bool searches;
  };
  const Vector3 goal{8, 0, 0};
  const Case cases[] = {
      {"the same point", goal, [](NavMeshAgent&) {}, false},
      {"a point moved by 1 m", goal + Vector3{0, 0, 1}, [](NavMeshAgent&) {}, true},
      {"the same point after ResetPath", goal, [](NavMeshAgent& a) { a.ResetPath(); }, true},
      {"the same point after Warp", goal, [](NavMeshAgent& a) { a.Warp(a.transform()->position()); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NavMeshAgent* a = AddAgent(world(), {-8, 0, 0});
    ASSERT_TRUE(a->SetDestination(goal));
    // The agent gets under way first, so that there is a path which the second request could keep.
    StepSeconds(1.0f);
    ASSERT_TRUE(a->hasPath());
    k.before(*a);
    ASSERT_TRUE(a->SetDestination(k.again));
    // Read before the next step, this is true just when the request started a search.
    EXPECT_EQ(a->pathPending(), k.searches);
    EXPECT_NEAR(a->destination().z, k.again.z, 0.01f);
    StepSeconds(14.0f);
    EXPECT_NEAR(Flat(At(a), k.again), 0.0f, 0.1f) << "arrives at the point last asked for";
    // The agent is removed and a frame stepped so that the next round's agent does not have to
    // push past it.
    world().Destroy(a->gameObject());
    StepFrames(1);
  }
}

TEST_F(AgentFixture, IsStoppedBrakesAndHoldsUntilReleased) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 15});
  ASSERT_TRUE(a->SetDestination({12, 0, 15}));
  StepSeconds(1.0f);
  a->isStopped = true;
  StepSeconds(0.6f);  // 3.5 m/s takes under half a second to brake at 8 m/s²
  EXPECT_LT(MovedOver(a, 1.0f), 0.001f);
  EXPECT_TRUE(a->hasPath());
  // Releasing the agent is enough to move it on along the path it kept; no new destination is
  // needed.
  a->isStopped = false;
  EXPECT_GT(MovedOver(a, 1.0f), 1.0f);
}

TEST_F(AgentFixture, SpeedCapsProgressPerSecond) {
  for (const float speed : {1.0f, 3.5f, 6.0f}) {
    SCOPED_TRACE(speed);
    NavMeshAgent* a = AddAgent(world(), {-18, 0, 15});
    a->speed = speed;
    // At 50 m/s² even the fastest case reaches 6 m/s in 0.12 s, so the 0.5 s run-up keeps the
    // acceleration out of the measured seconds. In 3.5 s it covers at most 21 m of the 36 m
    // course, so slowing down for the goal does not enter either.
    a->acceleration = 50.0f;
    ASSERT_TRUE(a->SetDestination({18, 0, 15}));
    StepSeconds(0.5f);
    for (int second = 0; second < 3; ++second) {
      const float covered = MovedOver(a, 1.0f);
      EXPECT_LE(covered, speed * 1.01f);
      EXPECT_GE(covered, speed * 0.95f);
    }
    world().Destroy(a->gameObject());
    StepFrames(1);
  }
}

TEST_F(AgentFixture, WarpMovesOntoTheMeshAndDropsThePath) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 0});
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  StepFrames(2);
  // The point is 0.7 m above the ground, and the agent is set down on the mesh below it.
  EXPECT_TRUE(a->Warp({-5, 0.7f, -15}));
  EXPECT_LT(Flat(At(a), {-5, 0, -15}), 0.01f);
  EXPECT_NEAR(At(a).y, 0.0f, 0.06f);
  EXPECT_FALSE(a->hasPath());
  // The field ends 20 m from its centre, so there is no mesh near this point.
  EXPECT_FALSE(a->Warp({60, 0, 60}));
  EXPECT_TRUE(a->isOnNavMesh()) << "a failed warp leaves the agent as it was";
  EXPECT_LT(Flat(At(a), {-5, 0, -15}), 0.01f);
  // The path was dropped by the first warp, so the agent has nowhere to go.
  EXPECT_LT(MovedOver(a, 0.5f), 0.01f);
}

TEST_F(AgentFixture, AgentOffTheMeshStaysPutUntilWarpedOn) {
  NavMeshAgent* a = AddAgent(world(), {60, 0, 60}, "Lost");
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "not close enough to the NavMesh (Lost)"));
  EXPECT_FALSE(a->SetDestination({8, 0, 0}));
  EXPECT_TRUE(log().Contains(LogLevel::Warning,
                             "SetDestination can only be called on an active agent that has been placed on a NavMesh"));
  StepSeconds(1.0f);
  // Compared exactly: an agent without a place on the mesh must not have its transform touched at
  // all.
  EXPECT_EQ(At(a), (Vector3{60, 0, 60}));
  EXPECT_EQ(a->velocity(), Vector3::zero());
  EXPECT_FALSE(a->hasPath());
  // A successful warp is what puts a lost agent on the mesh, and from then on it takes
  // destinations.
  ASSERT_TRUE(a->Warp({-8, 0, 0}));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination({-8, 0, 5}));
}

TEST_F(AgentFixture, UpdateRotationDecidesWhoTurnsTheBody) {
  NavMeshAgent* turning = AddAgent(world(), {-8, 0, 15});
  NavMeshAgent* fixed = AddAgent(world(), {-8, 0, -15});
  fixed->updateRotation = false;
  // Both face -z while their way leads along +x, so a full turn to the walking direction is 90
  // degrees.
  const Quaternion start = Quaternion::Euler(0, 180, 0);
  turning->transform()->SetRotation(start);
  fixed->transform()->SetRotation(start);
  ASSERT_TRUE(turning->SetDestination({8, 0, 15}));
  ASSERT_TRUE(fixed->SetDestination({8, 0, -15}));
  StepFrames(6);
  // Turning 120 degrees a second, it has not yet come round from facing back.
  const float turned = Quaternion::Angle(start, turning->transform()->rotation());
  EXPECT_GT(turned, 1.0f);
  // Six frames at 120 degrees a second give 12 degrees at 60 frames a second; the extra half
  // degree is slack for rounding.
  EXPECT_LE(turned, 120.0f * 6 * kFrame + 0.5f);
  // A turn of 90 degrees takes 0.75 s at that rate, so after 2 s the body faces along its way.
  StepSeconds(2.0f);
  EXPECT_GT(Vector3::Dot(turning->transform()->forward(), Vector3::right()), 0.99f);
  EXPECT_EQ(fixed->transform()->rotation(), start);
  EXPECT_GT(At(fixed).x, -4.0f) << "it still walks";
}

TEST_F(AgentFixture, UpdatePositionOffOnlySimulates) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 15});
  a->updatePosition = false;
  const Vector3 start = At(a);
  ASSERT_TRUE(a->SetDestination({8, 0, 15}));
  StepSeconds(1.0f);
  EXPECT_EQ(At(a), start);
  // Speeding up at 8 m/s² to 3.5 m/s, the simulated agent covers about 2.7 m in this second and
  // passes x -6, while the transform has not moved.
  EXPECT_GT(a->nextPosition().x, -6.0f);
  a->updatePosition = true;
  StepFrames(1);
  EXPECT_LT(Flat(At(a), a->nextPosition()), 0.001f) << "the transform catches up with the simulation";
}

TEST_F(AgentFixture, MovedTransformTakesTheAgentAlong) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 15});
  ASSERT_TRUE(a->SetDestination({8, 0, 15}));
  StepSeconds(0.5f);
  a->transform()->SetPosition({-8, 0, -15});
  StepFrames(1);
  // The simulation takes over the transform's new place at the next step. The allowance of 0.2 m
  // covers the walking done in that same step.
  EXPECT_LT(Flat(a->nextPosition(), {-8, 0, -15}), 0.2f);
  EXPECT_TRUE(a->hasPath() || a->pathPending()) << "the destination is kept";
  // From the new place the way round the wall is about 37 m, some 11 s at 3.5 m/s.
  StepSeconds(15.0f);
  EXPECT_LT(Flat(At(a), {8, 0, 15}), 0.1f);
}

TEST_F(AgentFixture, DisablingOrDestroyingLeavesTheCrowd) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 15});
  NavMeshAgent* b = AddAgent(world(), {-8, 0, -15});
  EXPECT_EQ(nav().crowd().agentCount(), 2);
  ASSERT_TRUE(a->SetDestination({8, 0, 15}));
  StepSeconds(0.5f);
  // Disabling removes the agent from the crowd at once, without a step. Enabling it puts it back
  // in its place but not on its old path.
  a->SetEnabled(false);
  EXPECT_EQ(nav().crowd().agentCount(), 1);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({8, 0, 15}));
  EXPECT_EQ(MovedOver(a, 1.0f), 0.0f);
  a->SetEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath()) << "a re-enabled agent starts without a path";
  b->gameObject()->SetActive(false);
  EXPECT_EQ(nav().crowd().agentCount(), 1);
  world().Destroy(a->gameObject());
  StepFrames(1);
  // One agent is destroyed and the other's object is still inactive, so the crowd is empty.
  EXPECT_EQ(nav().crowd().agentCount(), 0);
}

TEST_F(AgentFixture, ResetPathAndVelocityOverride) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 15});
  ASSERT_TRUE(a->SetDestination({8, 0, 15}));
  StepSeconds(1.0f);
  // Once up to speed, the wanted velocity is close to the full 3.5 m/s along +x.
  EXPECT_GT(a->desiredVelocity().x, 3.0f);
  EXPECT_GT(a->steeringTarget().x, At(a).x);
  a->SetVelocity(Vector3::zero());
  EXPECT_EQ(a->velocity(), Vector3::zero());
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0.0f);
  // Without a path the destination falls back to the agent's own position, which fits the
  // remaining distance of 0.
  EXPECT_EQ(a->destination(), a->nextPosition());
  StepSeconds(0.5f);
  EXPECT_LT(MovedOver(a, 0.5f), 0.001f);
}

TEST_F(AgentFixture, RebuildingTheMeshKeepsAgentsAndTheirDestinations) {
  NavMeshAgent* a = AddAgent(world(), {-8, 0, 0});
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  StepSeconds(1.0f);
  ASSERT_TRUE(nav().Build());
  EXPECT_TRUE(a->isOnNavMesh());
  // Either state will do: the agent may hold a path on the new mesh or still be searching for one.
  // What matters is that it reaches the goal in the end.
  EXPECT_TRUE(a->hasPath() || a->pathPending());
  StepSeconds(14.0f);
  EXPECT_LT(Flat(At(a), {8, 0, 0}), 0.1f);
}

TEST_F(AgentFixture, CrowdGrowsPastItsFirstCapacity) {
  const int start = nav().crowd().capacity();
  std::vector<NavMeshAgent*> agents;
  // Adds agents until the list holds count, so a second call goes on where the first left off.
  // Agent 13, for instance, is in column 1 of row 1, at (-16.8, -16.8).
  auto addUpTo = [&](int count) {  // a block 12 wide, 1.2 m apart, in the field's corner
    for (int i = static_cast<int>(agents.size()); i < count; ++i) {
      agents.push_back(AddAgent(world(), {-18.0f + static_cast<float>(i % 12) * 1.2f, 0, -18.0f + static_cast<float>(i / 12) * 1.2f}));
    }
  };
  addUpTo(start);
  // The last one, in the block's open back row, is sent off before the crowd grows.
  NavMeshAgent* walker = agents.back();
  ASSERT_TRUE(walker->SetDestination({At(walker).x, 0, 15}));
  // Ten more than the crowd could hold at first forces it to grow while the walker has a request
  // open, since no frame has been stepped yet.
  addUpTo(start + 10);
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_GT(nav().crowd().capacity(), start);
  EXPECT_TRUE(walker->hasPath() || walker->pathPending()) << "growing keeps destinations";
  const float before = At(walker).z;
  StepSeconds(1.0f);
  // From a standing start the walker covers about 2.7 m in a second, so less than 2 m would mean
  // that it lost its goal or was held up.
  EXPECT_GT(At(walker).z, before + 2.0f);
}

/// Agents with random starts and goals from the World's generator, stepped in two Worlds.
std::unique_ptr<World> CrowdedField(std::vector<NavMeshAgent*>& agents) {
  auto w = MakeWorld(7);
  AddFieldWithWall(*w);
  w->Local<NavMeshSystem>().Build();
  for (int i = 0; i < 24; ++i) {
    // The values of a braced list are evaluated from left to right, so x is drawn before z in both
    // Worlds. As function arguments their order would be open. Adding or moving a draw changes the
    // whole scene, though both Worlds change alike.
    const Vector3 from{w->random().Range(-18.0f, -2.0f), 0, w->random().Range(-18.0f, 18.0f)};
    NavMeshAgent* a = AddAgent(*w, from);
    a->speed = w->random().Range(2.0f, 5.0f);
    a->stoppingDistance = w->random().Range(0.0f, 1.0f);
    // Agents start west of the wall and their goals lie behind it to the east, so they meet at its
    // ends and have to avoid each other.
    a->SetDestination({w->random().Range(2.0f, 18.0f), 0, w->random().Range(-5.0f, 5.0f)});
    agents.push_back(a);
  }
  return w;
}

TEST(NavMeshDeterminism, SameSeedAndInputsGiveTheSameFrames) {
  std::vector<NavMeshAgent*> first, second;
  // The two Worlds share nothing but the seed and the order of the calls.
  auto a = CrowdedField(first);
  auto b = CrowdedField(second);
  for (int frame = 0; frame < 600; ++frame) {
    a->Step(kFrame);
    b->Step(kFrame);
    ASSERT_EQ(a->StateHash(), b->StateHash()) << "frame " << frame;
    for (size_t i = 0; i < first.size(); ++i) {
      // Positions are compared exactly, without a tolerance, because a tiny difference would grow
      // over later frames. This also catches a difference that the hash does not cover.
      ASSERT_EQ(first[i]->transform()->position(), second[i]->transform()->position()) << "agent " << i;
    }
  }
  // The hash sees the crowd: a nudged velocity changes it.
  first[0]->SetVelocity({1, 0, 1});
  EXPECT_NE(a->StateHash(), b->StateHash());
}

}  // namespace
}  // namespace hw::test
