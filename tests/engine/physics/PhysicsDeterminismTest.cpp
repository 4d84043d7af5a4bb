/*
 * Runs the same random scene in separate worlds and compares their state hashes after every frame.
 * Playground builds everything from its world's seeded random source, and Step() then applies the
 * same moves and the same explosion by frame number. Equal seeds must therefore give equal hashes
 * throughout, while a different seed must differ at least once.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace hw::test {
namespace {

/// A busy little scene: bodies dropped at random on a bumpy mesh, a trigger, a
/// walking mover and an explosion.
class Playground {
 public:
  explicit Playground(std::uint64_t seed) : world_(MakeWorld(seed)) {
    World& w = *world_;
    auto* ground = w.CreateGameObject("Ground");
    // The height field extends from its corner, so half its 20 unit size is subtracted to centre
    // it.
    ground->transform()->SetPosition({-10, 0, -10});
    ground->AddComponent<MeshCollider>()->sharedMesh =
        Mesh::HeightField(10, 10, 20.0f, 20.0f, [](float x, float z) { return 0.3f * std::sin(x) * std::cos(z); });
    for (int i = 0; i < 12; ++i) {
      auto* g = w.CreateGameObject("Body" + std::to_string(i));
      // Braces evaluate from left to right, so x, y and z take their random draws in a fixed
      // order.
      g->transform()->SetPosition({w.random().Range(-4.0f, 4.0f), w.random().Range(2.0f, 6.0f), w.random().Range(-4.0f, 4.0f)});
      g->transform()->SetRotation(Quaternion::Euler(w.random().Range(0.0f, 90.0f), w.random().Range(0.0f, 90.0f), 0.0f));
      if (i % 2 == 0) g->AddComponent<BoxCollider>();
      else g->AddComponent<SphereCollider>();
      g->AddComponent<Rigidbody>()->mass = w.random().Range(0.5f, 3.0f);
    }
    auto* zone = w.CreateGameObject("Zone");
    zone->AddComponent<BoxCollider>()->size = {3, 3, 3};
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<ContactRecorder>();
    auto* hero = w.CreateGameObject("Hero");
    // Starts in a corner and walks diagonally towards the trigger zone at the origin.
    hero->transform()->SetPosition({-6, 1, -6});
    mover_ = hero->AddComponent<CharacterController>();
    mover_->center = {0, 1, 0};
  }

  void Step(int frame) {
    mover_->Move(Vector3{2.0f, -2.0f, 2.0f} * kFrame);
    if (frame == 90) {
      // Bodies are pushed in the order the search returns them.
      for (Rigidbody* rb : world_->FindObjectsOfType<Rigidbody>()) rb->AddExplosionForce(8.0f, {0, 0, 0}, 8.0f, 1.0f, ForceMode::Impulse);
    }
    world_->Step(kFrame);
  }
  std::uint64_t Hash() const { return world_->StateHash(); }

 private:
  std::unique_ptr<World> world_;
  CharacterController* mover_ = nullptr;
};

TEST(PhysicsDeterminism, SameSceneTwiceGivesTheSameStateEveryFrame) {
  // The three worlds are alive together and step in turn, so state leaking from one to another
  // could also show up as a mismatch.
  Playground first(7), second(7), other(8);
  bool differed = false;
  for (int frame = 0; frame < 240; ++frame) {
    first.Step(frame);
    second.Step(frame);
    other.Step(frame);
    // Comparing each frame makes a failure name the first one that diverges.
    ASSERT_EQ(first.Hash(), second.Hash()) << "frame " << frame;
    // One differing frame is enough; this guards against a hash that ignores the scene and would
    // match trivially.
    differed = differed || first.Hash() != other.Hash();
  }
  EXPECT_TRUE(differed) << "another seed gives another run";
}

}  // namespace
}  // namespace hw::test
