/*
 * Checks which contact callbacks arrive, on which objects, in what order and with what data.
 * ContactRecorder components turn enter and exit callbacks into text lines, count stays and copy
 * the data of each collision enter. Trigger tests move a kinematic ball by setting its transform
 * and stepping frames, while collision tests let bodies fall on a floor whose top is at y = 0.
 * Whole event lists are compared, so an extra or repeated event fails a test just as a lost one
 * does.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace hw::test {
namespace {

class PhysicsContacts : public PhysicsFixture {
 protected:
  /// A static trigger box at the origin and a kinematic ball that passes through it along X.
  void TriggerScene() {
    // The zone spans -1 to 1 on each axis, so a ball of radius 0.5 is clear of it at x = -4 and x
    // = 4 and inside it at 0 and 0.2.
    zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->isTrigger = true;
    zoneLog = zone->gameObject()->AddComponent<ContactRecorder>();
    visitor = Ball("Visitor", {-4, 0, 0}, 0.5f);
    mover = visitor->gameObject()->AddComponent<Rigidbody>();
    // Kinematic, so gravity does not pull the ball off the axis between placements.
    mover->isKinematic = true;
    visitorLog = visitor->gameObject()->AddComponent<ContactRecorder>();
  }
  void PlaceVisitor(float x) {
    // This sets the position outright; the ball is not swept through the space between, and the
    // contact change shows up in the frames that follow.
    visitor->transform()->SetPosition({x, 0, 0});
    StepFrames(2);
  }

  // TriggerScene() sets all five pointers anew on each call, so they refer to the latest scene.
  // They own nothing and must not be used once their object is destroyed.
  BoxCollider* zone = nullptr;
  SphereCollider* visitor = nullptr;
  Rigidbody* mover = nullptr;
  ContactRecorder* zoneLog = nullptr;
  ContactRecorder* visitorLog = nullptr;
};

TEST_F(PhysicsContacts, TriggerSeesABodyEnterAndLeave) {
  TriggerScene();
  PlaceVisitor(-4);
  EXPECT_TRUE(zoneLog->events.empty());
  PlaceVisitor(0);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Visitor"}));
  EXPECT_EQ(visitorLog->events, (std::vector<std::string>{"TriggerEnter:Zone"}));
  const int staysBefore = zoneLog->stays;
  PlaceVisitor(0.2f);
  // A small shift inside the zone counts as staying; the event list checked below shows that it
  // causes no second enter.
  EXPECT_GT(zoneLog->stays, staysBefore);
  PlaceVisitor(4);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Visitor", "TriggerExit:Visitor"}));
  EXPECT_EQ(visitorLog->events, (std::vector<std::string>{"TriggerEnter:Zone", "TriggerExit:Zone"}));
}

TEST_F(PhysicsContacts, TouchEndsWhenASideIsDestroyedOrSwitchedOff) {
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  // The lambdas capture `this` and read `visitor` only when called. That matters because the
  // pointer is still null here and changes with each TriggerScene() call in the loop.
  const std::vector<Case> cases = {
      {"visitor destroyed", [this] { world().Destroy(visitor->gameObject()); }},
      {"visitor deactivated", [this] { visitor->gameObject()->SetActive(false); }},
      {"visitor collider disabled", [this] { visitor->SetEnabled(false); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    TriggerScene();
    PlaceVisitor(0);
    ASSERT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Visitor"}));
    // Taken before the touch ends, because in the first case the raw `visitor` pointer no longer
    // leads to a live object afterwards. The reference tells the clean-up below whether there is
    // still something to destroy.
    const Ref<GameObject> visitorObject = visitor->gameObject();
    tc.end();
    StepFrames(3);
    // The exit must still carry the visitor's collider, even after destruction: the recorder
    // writes "?" in place of the name when it is given null.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Visitor", "TriggerExit:Visitor"}));
    world().Destroy(zone->gameObject());
    if (visitorObject) world().Destroy(visitorObject.get());
    StepFrames(1);
  }
}

TEST_F(PhysicsContacts, StaticTriggersSeeStaticCollidersButNotStaticTriggers) {
  TriggerScene();
  // Neither box has a body, and both overlap the zone: the rock covers x from 0 to 1, the other
  // zone -1 to 0. The visitor stays outside at x = -4.
  Box("Rock", {0.5f, 0, 0}, {1, 1, 1});
  Box("Other zone", {-0.5f, 0, 0}, {1, 1, 1})->isTrigger = true;
  StepFrames(3);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Rock"}));
}

TEST_F(PhysicsContacts, FallingBallReportsWhereAndHowItLanded) {
  auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  auto* floorLog = floor->gameObject()->AddComponent<ContactRecorder>();
  Rigidbody* ball = DynamicBall("Ball", {1, 2, 0});
  auto* ballLog = ball->gameObject()->AddComponent<ContactRecorder>();
  StepSeconds(1.5f);
  ASSERT_EQ(ballLog->events, (std::vector<std::string>{"CollisionEnter:Floor"}));
  ASSERT_EQ(floorLog->events, (std::vector<std::string>{"CollisionEnter:Ball"}));
  // The recorder keeps its own copy, so the data can be read long after the callback has returned.
  const Collision& seenByBall = ballLog->collisions.front();
  EXPECT_EQ(seenByBall.gameObject, floor->gameObject());
  // The floor has no Rigidbody, so the ball's side sees null here, while the floor's side sees the
  // ball's body.
  EXPECT_EQ(seenByBall.rigidbody, nullptr);
  ASSERT_GT(seenByBall.contactCount(), 0);
  EXPECT_NEAR(seenByBall.GetContact(0).point.x, 1.0f, 0.05f);
  EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0.0f, 0.05f);
  EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
  // This is the other side's velocity minus the receiver's own. The ball falls 1.5 units before it
  // touches, reaching about 5.4 units a second downwards, so the value is about +5.4.
  EXPECT_GT(seenByBall.relativeVelocity.y, 3.0f) << "the floor rushes up at the falling ball";
  const Collision& seenByFloor = floorLog->collisions.front();
  EXPECT_EQ(seenByFloor.rigidbody, ball);
  // Each side gets the normal pointing towards itself, so the sign flips for the floor.
  EXPECT_NEAR(seenByFloor.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(seenByFloor.GetContact(0).point.y, 0.0f, 0.15f) << "on the ball's surface, pressed into the floor";
  EXPECT_GT(ballLog->stays, 0);
}

TEST_F(PhysicsContacts, ChildColliderEventsAlsoReachTheBodysObject) {
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  GameObject* root = Place("Crate", {0, 1, 0});
  root->AddComponent<Rigidbody>();
  auto* rootLog = root->AddComponent<ContactRecorder>();
  GameObject* foot = Make("Foot", root->transform());
  foot->transform()->SetLocalPosition({0, -0.5f, 0});
  // The foot is the crate's only collider. Its centre starts at y = 0.5, so with this radius it
  // has 0.25 to fall.
  foot->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* footLog = foot->AddComponent<ContactRecorder>();
  StepSeconds(1.0f);
  EXPECT_EQ(footLog->events, (std::vector<std::string>{"CollisionEnter:Floor"}));
  // The root has no collider, so its event comes from the foot's contact, passed on to the object
  // that holds the body.
  EXPECT_EQ(rootLog->events, (std::vector<std::string>{"CollisionEnter:Floor"}));
}

TEST_F(PhysicsContacts, IgnoredLayersPassThroughEachOther) {
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Rigidbody* ghost = DynamicBall("Ghost", {0, 2, 0});
  ghost->gameObject()->SetLayer(Layers::DeadZombie);
  physics().IgnoreLayerCollision(Layers::Default, Layers::DeadZombie);
  // Asked with the layers swapped, since the setting applies to the pair and not to an order.
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(Layers::DeadZombie, Layers::Default));
  StepSeconds(1.0f);
  // Free fall for one second from y = 2 ends near -2.9, so -1 is well below the floor's top at 0.
  EXPECT_LT(ghost->transform()->position().y, -1.0f);
  // Passing false restores contact between the layers; the second ball then rests at its radius,
  // 0.5.
  physics().IgnoreLayerCollision(Layers::Default, Layers::DeadZombie, false);
  Rigidbody* solid = DynamicBall("Solid", {3, 2, 0});
  solid->gameObject()->SetLayer(Layers::DeadZombie);
  StepSeconds(1.5f);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsContacts, EventsComeInPairOrderWhateverTheCreationOrder) {
  auto* a = Box("A", {0, 0, 0}, {1, 1, 1});
  a->isTrigger = true;
  auto* b = Box("B", {5, 0, 0}, {1, 1, 1});
  b->isTrigger = true;
  auto* log = a->gameObject()->AddComponent<ContactRecorder>();
  b->gameObject()->AddComponent<ContactRecorder>();
  // The second visitor is placed first; the older one's events still come first.
  auto* older = Ball("Older", {9, 0, 0}, 0.3f);
  auto* newer = Ball("Newer", {9, 0, 0}, 0.3f);
  // Kinematic bodies are not pushed apart, so both balls can sit at the same spot.
  for (auto* v : {older, newer}) v->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
  newer->transform()->SetPosition({0, 0, 0});
  older->transform()->SetPosition({0, 0, 0});
  // No frame runs between the two placements, so both enters fall in the same step and only the
  // ordering rule decides which is first.
  StepFrames(2);
  EXPECT_EQ(log->events, (std::vector<std::string>{"TriggerEnter:Older", "TriggerEnter:Newer"}));
}

}  // namespace
}  // namespace hw::test
