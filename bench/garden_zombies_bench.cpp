// Frame cost of the "Garden" map with a planted garden and 10, 100 and 1,000
// live zombies walking to it, choosing targets and attacking on arrival (the
// Time column is per frame, over 5 s of play right after the zombies' spawn
// animations; aim: 1,000 zombies under 4 ms on one core).
//
// 1,000 zombies, Release, one core of a shared, loaded machine; instructions
// per frame from callgrind (see InstructionCounter.h), which repeat run to run:
//   before: 4.9-8.0 ms, 29.3 M instructions (crowd 18.6 M, animators 5.4 M, physics 3.3 M, Update 2.0 M)
//   after:  4.7-4.8 ms, 23.0 M instructions (crowd 15.0 M, animators 2.7 M, physics 3.4 M, Update 1.9 M)
//   after the hit-test, physics-sync and animator-index round: 22.9 M (5.2-5.6 ms): the crowd decides here
//   later, with every zombie carrying a screen-edge marker: 48.7 M (CPU time, best / median of 5 at load
//   25-50: 10.1 / 12.3 ms): markers 20.2 M (UIMarkerManager::Update placing each through
//   RectTransform::SetPosition), crowd 15.0 M, flag auras 4.6 M, physics step 3.6 M, animators 2.58 M
//   animators turning away transitions on an unset flag or trigger first: 48.1 M (9.5 / 11.7 ms),
//   animators 1.99 M, the crowd's count unchanged to the instruction
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/InstructionCounter.h"
#include "bench/GardenHorde.h"
#include "content/garden/GardenContent.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/core/World.h"
#include "game/zombies/ShambletZombie.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// The map with its garden planted at the first garden point and `count` zombies
/// of every kind spread around the spawn points, past their spawn animation.
std::unique_ptr<hw::World> GardenWithZombies(int count) {
  auto world = std::make_unique<hw::World>();
  hw::World& w = *world;
  hw::RegisterGardenContent(w);
  w.LoadSceneNow(hw::kGardenSceneName);
  hw::GameObject* point = w.FindWithTag("GardenPos");
  w.Instantiate(hw::kGardenTemplateName, point->transform()->position(), point->transform()->rotation());
  w.StepFrames(2, kFrame);
  hw::bench::SpawnHorde(w, count, kFrame);
  return world;
}

void BM_GardenFrameWithZombies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto world = GardenWithZombies(count);
  {
    const hw::bench::InstructionCounter counted;
    for (auto _ : state) world->Step(kFrame);
  }
  int walking = 0;
  for (auto* z : world->FindObjectsOfType<hw::ShambletZombie>()) walking += z->target ? 1 : 0;
  state.counters["zombies"] = count;
  state.counters["with_target"] = walking;
}
BENCHMARK(BM_GardenFrameWithZombies)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
