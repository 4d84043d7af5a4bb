#include "engine/core/WorldSystem.h"

#include <utility>

#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Counts its frame hooks.
struct LateSystem : WorldSystem {
  int frameStarts = 0;
  int endsOfFrame = 0;
  void OnFrameStart(float) override { ++frameStarts; }
  void OnEndOfFrame() override { ++endsOfFrame; }
};

template <int N>
struct Filler : WorldSystem {};

/// Runs after the spawning system in every phase.
struct Bystander : WorldSystem {
  int frameStarts = 0;
  void OnFrameStart(float) override { ++frameStarts; }
  int systemOrder() const override { return 10; }
};

/// Brings other systems into being from inside its own hook, as a relay
/// client does when a remote object it builds asks for the animation system.
struct SpawningSystem : WorldSystem {
  explicit SpawningSystem(World& w) : world(w) {}
  World& world;
  void OnFrameStart(float) override {
    if (world.time().frameCount != 2) return;
    world.Local<LateSystem>();
    // Enough of them to grow the World's list of systems past its capacity.
    [this]<int... I>(std::integer_sequence<int, I...>) { (world.Local<Filler<I>>(), ...); }(std::make_integer_sequence<int, 16>{});
  }
};

TEST_F(WorldFixture, SystemMadeDuringAnotherSystemsHookJoinsFromTheNextPhase) {
  world().Local<SpawningSystem>();
  Bystander& bystander = world().Local<Bystander>();
  StepFrames(1);
  StepFrames(1);
  LateSystem& late = world().Local<LateSystem>();
  EXPECT_EQ(late.frameStarts, 0);
  EXPECT_EQ(late.endsOfFrame, 1);
  StepFrames(1);
  EXPECT_EQ(late.frameStarts, 1);
  EXPECT_EQ(late.endsOfFrame, 2);
  EXPECT_EQ(bystander.frameStarts, 3);
}

}  // namespace
}  // namespace hw::test
