// Query rates of the physics against a scene of 1,000 colliders: sphere
// overlaps (the plants' and explosions' target search), rays (aim and sight
// lines) and sphere casts (the camera probe), plus the cost of one fixed step
// with falling bodies. Figures only; nothing here fails a build.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace hw;

/// 1,000 colliders scattered over a 100 x 100 m field on a mesh ground: boxes,
/// spheres and kinematic capsules standing in for zombies.
std::unique_ptr<World> Field(int colliders, int dynamicBodies = 0) {
  WorldConfig config;
  config.seed = 42;
  auto world = std::make_unique<World>(config);
  auto* ground = world->CreateGameObject("Ground");
  ground->transform()->SetPosition({-50, 0, -50});
  ground->AddComponent<MeshCollider>()->sharedMesh = Mesh::HeightField(50, 50, 100.0f, 100.0f, [](float, float) { return 0.0f; });
  for (int i = 0; i < colliders - 1; ++i) {
    auto* g = world->CreateGameObject("Collider");
    g->transform()->SetPosition({world->random().Range(-50.0f, 50.0f), 1.0f, world->random().Range(-50.0f, 50.0f)});
    g->SetLayer(i % 3 == 0 ? 8 : 0);
    switch (i % 3) {
      case 0: g->AddComponent<CapsuleCollider>(); g->AddComponent<Rigidbody>()->isKinematic = true; break;
      case 1: g->AddComponent<BoxCollider>(); break;
      default: g->AddComponent<SphereCollider>(); break;
    }
  }
  for (int i = 0; i < dynamicBodies; ++i) {
    auto* g = world->CreateGameObject("Falling");
    g->transform()->SetPosition({world->random().Range(-20.0f, 20.0f), world->random().Range(2.0f, 10.0f),
                                 world->random().Range(-20.0f, 20.0f)});
    g->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    g->AddComponent<Rigidbody>();
  }
  world->Local<PhysicsWorld>().SyncTransforms();
  return world;
}

void BM_OverlapSphere(benchmark::State& state) {
  auto world = Field(1000);
  PhysicsWorld& physics = world->Local<PhysicsWorld>();
  size_t found = 0;
  float x = -40.0f;
  for (auto _ : state) {
    auto hits = physics.OverlapSphere({x, 1.0f, 0.0f}, static_cast<float>(state.range(0)), Layers::Mask(8));
    found += hits.size();
    x = x > 40.0f ? -40.0f : x + 0.7f;
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found/call"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Arg(3)->Arg(10);

/// Long aim rays across the field, nearly level: they pass many colliders' boxes.
void BM_Raycast(benchmark::State& state) {
  auto world = Field(1000);
  PhysicsWorld& physics = world->Local<PhysicsWorld>();
  RaycastHit hit;
  int hits = 0;
  float angle = 0.0f;
  for (auto _ : state) {
    const Vector3 dir{std::cos(angle), -0.02f, std::sin(angle)};
    hits += physics.Raycast({0, 1.0f, 0}, dir, hit, 60.0f) ? 1 : 0;
    angle += 0.01f;
  }
  state.counters["rays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["hit ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

/// Short probes straight down, as feet and ground checks cast them.
void BM_RaycastDown(benchmark::State& state) {
  auto world = Field(1000);
  PhysicsWorld& physics = world->Local<PhysicsWorld>();
  RaycastHit hit;
  float x = -40.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(physics.Raycast({x, 2.5f, x * 0.5f}, {0, -1, 0}, hit, 3.0f));
    x = x > 40.0f ? -40.0f : x + 0.37f;
  }
  state.counters["rays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaycastDown);

void BM_RaycastAll(benchmark::State& state) {
  auto world = Field(1000);
  PhysicsWorld& physics = world->Local<PhysicsWorld>();
  float angle = 0.0f;
  for (auto _ : state) {
    auto hits = physics.RaycastAll({0, 1.0f, 0}, {std::cos(angle), 0.0f, std::sin(angle)}, 60.0f);
    benchmark::DoNotOptimize(hits.data());
    angle += 0.01f;
  }
  state.counters["rays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaycastAll);

void BM_SphereCast(benchmark::State& state) {
  auto world = Field(1000);
  PhysicsWorld& physics = world->Local<PhysicsWorld>();
  RaycastHit hit;
  float angle = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(physics.SphereCast({0, 1.5f, 0}, 0.25f, {std::cos(angle), 0.0f, std::sin(angle)}, hit, 5.0f));
    angle += 0.01f;
  }
  state.counters["casts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SphereCast);

/// One fixed step of the 1,000-collider field with falling boxes landing on it.
void BM_FixedStep(benchmark::State& state) {
  auto world = Field(1000, static_cast<int>(state.range(0)));
  for (auto _ : state) world->Step(world->time().fixedDeltaTime);
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(100)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
