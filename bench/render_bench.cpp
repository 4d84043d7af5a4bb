// Frame cost of the window on this machine's GL (llvmpipe without a GPU): a
// garden-like scene with 100 stand-in zombies at 1280x720, split into stepping
// the simulation and drawing it. Figures only; nothing here fails a build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/World.h"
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

void PerFrame(benchmark::State& state) {
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
  auto view = OpenView(state);
  if (!view) return;
  hw::render::FrameStats stats;
  for (auto _ : state) {
    stats = view->Draw(*world);
    view->Finish();
    view->Present();
  }
  state.counters["zombies"] = static_cast<double>(state.range(0));
  state.counters["objects_drawn"] = stats.objects;
  state.counters["draw_calls"] = stats.drawCalls;
  PerFrame(state);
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

}  // namespace

BENCHMARK_MAIN();
