// Frame cost of the "Garden" map with a planted garden, 40 potted plants of
// every kind in a ring around it and 300 zombies walking in (the Time column
// is per frame over 5 s of play right after the zombies' spawn animations,
// the plants' target searches, shots, blasts and effects included; aim: under
// 4 ms a frame on one core). A second run without plants gives the zombies'
// own share of the same frame.
//
// Release, one core of a shared machine under a load average of 28 to 44
// (figures wander with the load; per frame, CPU time):
//   40 plants, 300 zombies, before the searches scored first: 2.75 ms
//   after (sight rays only for candidates that could win):  1.2 to 3.5 ms over five runs
//   no plants, the same 300 zombies:                        0.8 to 4.2 ms (the load's noise is this large)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/GardenHorde.h"
#include "content/garden/GardenContent.h"
#include "content/plants/PlantKindData.h"
#include "engine/core/World.h"
#include "game/plants/PlantBehaviour.h"
#include "game/trace/MatchTrace.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// 40 plants of the kinds in plants.json, in two rings around the middle.
void PlantRing(hw::World& w, int count) {
  const hw::PlantTunables plants = hw::LoadPlantTunables(hw::DefaultPlantDataPath(), w.log());
  for (int i = 0; i < count; ++i) {
    const float radius = i % 2 == 0 ? 6.0f : 11.0f;
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const hw::Vector3 at{radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
    const std::string& kind = plants.kinds[static_cast<size_t>(i) % plants.kinds.size()].templateName;
    hw::GameObject* plant = w.Instantiate(kind, at, hw::Quaternion::LookRotation(at));
    (void)plant;
  }
}

std::unique_ptr<hw::World> GardenUnderSiege(int plants, int zombies) {
  auto world = std::make_unique<hw::World>();
  hw::World& w = *world;
  w.Local<hw::MatchTrace>().SetKeepInMemory(false);
  hw::RegisterGardenContent(w);
  w.LoadSceneNow(hw::kGardenSceneName);
  hw::GameObject* point = w.FindWithTag("GardenPos");
  w.Instantiate(hw::kGardenTemplateName, point->transform()->position(), point->transform()->rotation());
  w.StepFrames(2, kFrame);
  PlantRing(w, plants);
  hw::bench::SpawnHorde(w, zombies, kFrame);
  return world;
}

void BM_GardenFrameWithPlants(benchmark::State& state) {
  const int plants = static_cast<int>(state.range(0));
  auto world = GardenUnderSiege(plants, 300);
  for (auto _ : state) world->Step(kFrame);
  int aiming = 0;
  for (auto* b : world->FindObjectsOfType<hw::PlantBehaviour>()) aiming += b->HasValidTarget() ? 1 : 0;
  state.counters["plants"] = plants;
  state.counters["zombies"] = 300;
  state.counters["plants_with_target"] = aiming;
}
BENCHMARK(BM_GardenFrameWithPlants)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
