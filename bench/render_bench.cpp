// Frame cost of the window on this machine's GL (llvmpipe without a GPU) at
// 1280x720, split into stepping the simulation and drawing it: a garden-like
// scene with 100 stand-in zombies, the real Garden map in its first wave with
// the hero's camera, and the Garden mid-wave with a 100-zombie horde at each
// quality setting. Figures only; nothing here fails a build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench/GardenHorde.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "engine/core/World.h"
#include "engine/ui/EventTrigger.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "render/DemoScene.h"
#include "render/GameView.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

std::unique_ptr<hw::World> DemoWorld(int walkers) {
  auto world = std::make_unique<hw::World>();
  hw::render::RegisterDemoScene(*world, {walkers});
  world->LoadSceneNow(hw::render::kDemoSceneName);
  world->StepFrames(10, kStep);
  return world;
}

std::unique_ptr<hw::render::GameView> OpenView(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  hw::render::GameViewSettings settings;
  settings.window.vsync = false;  // 1280x720 by default
  std::string error;
  auto view = hw::render::GameView::Open(settings, error);
  if (!view) state.SkipWithError(("no GL context: " + error).c_str());
  return view;
}

/// CPU time of every thread of the process: llvmpipe's rasteriser threads as well as the main one.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Draws `world` `state`'s iterations, waited out to the last pixel. Besides the wall
/// time, reports the CPU every thread spent a frame: on a shared machine the wall
/// time swings with the neighbours' load, the work done much less.
hw::render::FrameStats DrawFrames(benchmark::State& state, hw::render::GameView& view, hw::World& world) {
  hw::render::FrameStats stats;
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    stats = view.Draw(world);
    view.Finish();
    view.Present();
  }
  if (state.iterations() > 0) {
    state.counters["cpu_ms_all_threads"] = (ProcessCpuSeconds() - start) * 1e3 / static_cast<double>(state.iterations());
  }
  return stats;
}

void PerFrame(benchmark::State& state) {
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Draws `world` every iteration, waited out to the last pixel, and reports what was drawn.
void TimeDrawing(benchmark::State& state, hw::World& world) {
  auto view = OpenView(state);
  if (!view) return;
  const hw::render::FrameStats stats = DrawFrames(state, *view, world);
  state.counters["objects_drawn"] = stats.objects;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["ui_images"] = stats.uiImages;
  state.counters["ui_labels"] = stats.uiLabels;
  PerFrame(state);
}

/// The simulation alone: what headless runs pay.
void BM_Simulation(benchmark::State& state) {
  auto world = DemoWorld(static_cast<int>(state.range(0)));
  for (auto _ : state) world->Step(kStep);
  state.counters["zombies"] = static_cast<double>(state.range(0));
  PerFrame(state);
}
BENCHMARK(BM_Simulation)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Drawing alone, waited out to the last pixel: scene (instanced) and interface.
void BM_Draw(benchmark::State& state) {
  auto world = DemoWorld(static_cast<int>(state.range(0)));
  TimeDrawing(state, *world);
  state.counters["zombies"] = static_cast<double>(state.range(0));
}
// llvmpipe draws on worker threads: wall time is what a frame costs.
BENCHMARK(BM_Draw)->Arg(100)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);

/// One whole windowed frame: events, a 1/60 s step, drawing and presenting.
void BM_WindowedFrame(benchmark::State& state) {
  auto world = DemoWorld(static_cast<int>(state.range(0)));
  auto view = OpenView(state);
  if (!view) return;
  for (auto _ : state) {
    view->PollEvents(*world);
    world->Step(kStep);
    view->Draw(*world);
    view->Finish();
    view->Present();
  }
  state.counters["zombies"] = static_cast<double>(state.range(0));
  PerFrame(state);
}
BENCHMARK(BM_WindowedFrame)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The Garden map with the hero planted at the first point, stepped into its first wave.
std::unique_ptr<hw::World> GardenInWave() {
  auto world = std::make_unique<hw::World>();
  hw::RegisterGardenContent(*world);
  hw::RegisterHeroTemplates(*world);
  world->LoadSceneNow(hw::kGardenSceneName);
  hw::EnsureControlScheme(*world, true);
  const hw::Vector3 point = world->FindIncludingInactive("GardenPos0")->transform()->position();
  world->Instantiate(hw::kDefaultHeroTemplate, point, hw::Quaternion::identity());
  world->StepFrames(5, kStep);
  hw::PointerEventData press;
  world->FindIncludingInactive(hw::kPlantGardenButtonName)->GetComponent<hw::EventTrigger>()->OnPointerDown(press);
  auto* director = world->FindObjectOfType<hw::ShambletZombieSpawn>(true);
  for (int i = 0; i < 60 * 40 && !(director->currentWave == 1 && director->isCanEndWave); ++i) world->Step(kStep);
  return world;
}

void BM_GardenSimulation(benchmark::State& state) {
  auto world = GardenInWave();
  for (auto _ : state) world->Step(kStep);
  state.counters["objects"] = world->objectCount();
  PerFrame(state);
}
BENCHMARK(BM_GardenSimulation)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GardenDraw(benchmark::State& state) {
  auto world = GardenInWave();
  TimeDrawing(state, *world);
}
BENCHMARK(BM_GardenDraw)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The Garden mid-wave with a horde of 100 zombies of every kind walking in,
/// seen through the hero's camera at 1280x720: the frame the window must hold
/// under 16 ms.
std::unique_ptr<hw::World> GardenHorde() {
  auto world = GardenInWave();
  hw::bench::SpawnHorde(*world, 100, kStep);
  return world;
}

void BM_GardenHordeDraw(benchmark::State& state) {
  auto world = GardenHorde();
  TimeDrawing(state, *world);
}
BENCHMARK(BM_GardenHordeDraw)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The same horde at each quality step the graphics settings offer:
/// arg 0 high (shadows to 40 m, full resolution), 1 medium, 2 low.
void BM_GardenHordeDrawAtQuality(benchmark::State& state) {
  auto world = GardenHorde();
  auto view = OpenView(state);
  if (!view) return;
  view->quality = hw::render::RenderQuality::Preset(static_cast<int>(state.range(0)));
  const hw::render::FrameStats stats = DrawFrames(state, *view, *world);
  state.counters["objects_drawn"] = stats.objects;
  state.counters["shadow_casters"] = stats.shadowCasters;
  PerFrame(state);
}
BENCHMARK(BM_GardenHordeDrawAtQuality)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
