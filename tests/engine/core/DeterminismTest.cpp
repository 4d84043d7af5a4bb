/*
 * Checks that a world's run depends on its seed alone, by comparing state hashes of worlds filled
 * with components that draw random numbers, run routines and spawn short-lived objects. One test
 * repeats a run with the same seed and then another; the second steps two worlds in turn, so state
 * shared between them would change the hashes.
 */
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Wanders by random steps, spawns and destroys: touches the generator, routines and destruction.
class Wanderer : public Component {
 public:
  void Start() override { StartCoroutine(Wander()); }
  void Update() override {
    transform()->Translate(direction_ * world().time().deltaTime, Space::World);
    // The integer range gives 0 to 99, so each component spawns a spark in about two frames of a
    // hundred.
    if (world().random().Range(0, 100) < 2) world().Destroy(world().CreateGameObject("spark"), 0.3f);
  }

 private:
  Routine Wander() {
    for (;;) {
      direction_ = world().random().onUnitSphere() * world().random().Range(0.5f, 2.0f);
      co_await WaitForSeconds(world().random().Range(0.1f, 0.4f));
    }
  }
  Vector3 direction_;
};

std::vector<std::uint64_t> RunHashes(std::uint64_t seed, int frames) {
  auto w = MakeWorld(seed);
  for (int i = 0; i < 20; ++i) w->CreateGameObject("w")->AddComponent<Wanderer>();
  std::vector<std::uint64_t> hashes;
  for (int f = 0; f < frames; ++f) {
    w->Step(kFrame);
    hashes.push_back(w->StateHash());
  }
  return hashes;
}

TEST(Determinism, TheSameSeedGivesTheSameStateEveryFrame) {
  const auto a = RunHashes(3, 300);
  const auto b = RunHashes(3, 300);
  EXPECT_EQ(a, b);
  // A hash that ignored the state would pass the line above but fail here.
  EXPECT_NE(a.back(), RunHashes(4, 300).back());
}

TEST(Determinism, InterleavedWorldsShareNoState) {
  const auto alone = RunHashes(5, 120);
  auto w1 = MakeWorld(5), w2 = MakeWorld(6);
  for (int i = 0; i < 20; ++i) {
    w1->CreateGameObject("w")->AddComponent<Wanderer>();
    w2->CreateGameObject("w")->AddComponent<Wanderer>();
  }
  std::vector<std::uint64_t> interleaved;
  for (int f = 0; f < 120; ++f) {
    w1->Step(kFrame);
    w2->Step(kFrame);
    interleaved.push_back(w1->StateHash());
  }
  EXPECT_EQ(interleaved, alone);
}

}  // namespace
}  // namespace hw::test
