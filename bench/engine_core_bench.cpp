// Frame cost of a World whose objects each run a small component.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace {

/// Bobs its object and turns it a little each frame: a stand-in for game logic.
class Bobber : public hw::Component {
 public:
  void Update() override {
    // Summing deltaTime ties the bob to game time, not to the number of frames: one full swing
    // takes about 6.28 s.
    phase_ += world().time().deltaTime;
    hw::Vector3 p = transform()->localPosition();
    p.y = std::sin(phase_);
    transform()->SetLocalPosition(p);
    transform()->Rotate({0, 30.0f * world().time().deltaTime, 0});
  }

 private:
  float phase_ = 0.0f;
};

void BM_FrameWithObjects(benchmark::State& state) {
  hw::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    hw::GameObject* g = world.CreateGameObject("obj");
    // Rows of 100 objects, one unit apart: object 250 stands at x 50, z 2.
    g->transform()->SetPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
    g->AddComponent<Bobber>();
  }
  // One untimed step keeps first-frame work out of the measurement.
  world.Step(1.0f / 60.0f);
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.counters["objects"] = n;
  // The inverted rate is seconds / (iterations * 1e-6), which is microseconds per frame: 1000
  // frames in 0.5 s give 500.
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithObjects)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindWithTag(benchmark::State& state) {
  hw::World world;
  // Tags 100 of the 10,000 objects as Player, so one in a hundred matches.
  for (int i = 0; i < 10000; ++i) world.CreateGameObject("obj")->SetTag(i % 100 == 0 ? "Player" : "Zombie");
  for (auto _ : state) benchmark::DoNotOptimize(world.FindGameObjectsWithTag("Player"));
}
BENCHMARK(BM_FindWithTag)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
