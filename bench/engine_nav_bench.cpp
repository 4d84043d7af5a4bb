// Navigation costs: building the mesh of a field with obstacles, and one frame
// of agents walking across a 100 x 100 m field (the Time column is per build
// and per frame).
//
// BM_CrowdStep/1000, Release, one core of a shared, loaded machine; instructions
// per frame from callgrind (see InstructionCounter.h):
//   before: 3.8-4.4 ms, 24.1 M instructions
//   after:  2.8-2.9 ms, 18.2 M instructions (Detour's corner search along each
//           agent's whole corridor is 40 % of it, inside the crowd's own update)
//   re-measured on a machine at load 25-50 on 15 cores (CPU time, best / median of 5):
//           18.2 M instructions, 2.38 / 2.60 ms; no crowd cut left that keeps every agent's
//           steps as they are (engine/nav/README.md says what was weighed)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/InstructionCounter.h"
#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void AddStatic(hw::World& w, std::shared_ptr<const hw::Mesh> mesh, hw::Vector3 at, hw::Vector3 scale) {
  hw::GameObject* g = w.CreateGameObject("Static");
  g->isStatic = true;
  g->transform()->SetPosition(at);
  g->transform()->SetLocalScale(scale);
  g->AddComponent<hw::MeshFilter>()->sharedMesh = std::move(mesh);
}

/// A square field of `size` metres with a box every 10 x 10 m, placed by the World's generator.
void AddField(hw::World& w, float size) {
  AddStatic(w, hw::Mesh::Plane(8), {}, {size / 10.0f, 1.0f, size / 10.0f});
  const auto box = hw::Mesh::Box();
  const int cells = static_cast<int>(size / 10.0f);
  for (int i = 0; i < cells * cells; ++i) {
    const float x = -size / 2 + 10.0f * static_cast<float>(i % cells) + w.random().Range(2.0f, 8.0f);
    const float z = -size / 2 + 10.0f * static_cast<float>(i / cells) + w.random().Range(2.0f, 8.0f);
    AddStatic(w, box, {x, 1.0f, z}, {w.random().Range(0.5f, 2.5f), 2.0f, w.random().Range(0.5f, 2.5f)});
  }
}

void BM_BuildFieldMesh(benchmark::State& state) {
  hw::World world;
  const float size = static_cast<float>(state.range(0));
  AddField(world, size);
  auto& nav = world.Local<hw::NavMeshSystem>();
  for (auto _ : state) benchmark::DoNotOptimize(nav.Build());
  state.counters["metres"] = size;
  state.counters["polygons"] = nav.polygonCount();
}
BENCHMARK(BM_BuildFieldMesh)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

/// Agents in a block 2 m apart on the west half, each walking 50 m east, then back.
void BM_CrowdStep(benchmark::State& state) {
  hw::World world;
  AddField(world, 100.0f);
  world.Local<hw::NavMeshSystem>().Build();
  const int n = static_cast<int>(state.range(0));
  std::vector<hw::NavMeshAgent*> agents;
  for (int i = 0; i < n; ++i) {
    hw::GameObject* g = world.CreateGameObject("Agent");
    g->transform()->SetPosition({-45.0f + 2.0f * static_cast<float>(i % 20), 0, -49.0f + 2.0f * static_cast<float>(i / 20)});
    agents.push_back(g->AddComponent<hw::NavMeshAgent>());
  }
  float leg = 50.0f;
  auto sendAll = [&] {
    for (hw::NavMeshAgent* a : agents) a->SetDestination(a->transform()->position() + hw::Vector3{leg, 0, 0});
    leg = -leg;
  };
  sendAll();
  int frame = 0;
  {
    const hw::bench::InstructionCounter counted;
    for (auto _ : state) {
      world.Step(kFrame);
      if (++frame % 900 == 0) sendAll();  // 15 s a leg keeps every agent walking
    }
  }
  int onMesh = 0;
  for (hw::NavMeshAgent* a : agents) onMesh += a->isOnNavMesh() ? 1 : 0;
  state.counters["agents"] = n;
  state.counters["on_mesh"] = onMesh;
}
// A fixed count of frames (a leg and a half) so that instruction counts compare between runs.
BENCHMARK(BM_CrowdStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1350);

}  // namespace

BENCHMARK_MAIN();
