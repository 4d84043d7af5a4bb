// Whole matches and the frame cost behind them.
//
// BM_WholeMatchAlone: a 10-wave Garden match played by one bot hero, headless,
// from the first frame to a hero standing in the open evacuation zone; the
// counters give its game time, wall time and speed-up over real time (aim: at
// least 1,000x on one core, best of five; median 700x).
//
// BM_GardenFrameChasingHeroes: one frame of the Garden map with 10, 100 and
// 1,000 live zombies chasing three heroes (no garden, so the heroes are what
// they walk to), timed over 5 s of play after the zombies' spawn animations
// (aim: 1,000 under 4 ms). peak_rss_mb is the process's peak resident memory
// after the run (aim: under 256 MB). The frames are counted by callgrind (see
// InstructionCounter.h).
//
// Release, pinned to one core of a shared, loaded machine (load 30-45 on 15
// cores); `hedgewatch sim --seed 1` instructions from callgrind:
//   before the hit-test, physics-sync and animator-index round:
//     13.18 G instructions a match (328 k a frame); seeds 1-5 x 5: best 598x, median 524x
//   after: 8.80 G (219 k a frame); best 769x, median 709x
//   1,000 zombies chasing: 26.3 M instructions a frame (before the physics sync) -> 22.8 M;
//     5.2-5.6 ms, no change the clock can tell on this machine
//   type searches kept per World (FindObjectsOfType walked and cast every component
//   for the billboards' and markers' camera): seeds 1-5 x 1, same core, load 13-24:
//     before 122-216x, median 136x; after 270-297x, median 294x
//   type searches kept up to date as components come and go, casts remembered per class,
//   markers behind the camera left off: 16.85 G -> 11.28 G instructions; see README.md
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/hedgewatch/SimCommand.h"
#include "bench/GardenHorde.h"
#include "bench/InstructionCounter.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/core/World.h"
#include "game/zombies/ShambletZombie.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Kilobytes on Linux.
}

void BM_WholeMatchAlone(benchmark::State& state) {
  hw::app::SimReport report;
  for (auto _ : state) {
    hw::app::SimOptions options;
    options.seed = 1;
    report = hw::app::RunSimMatch(options);
  }
  state.counters["reached_evacuation"] = report.ok ? 1 : 0;
  state.counters["waves_cleared"] = report.clients.empty() ? 0 : report.clients.front().wavesCleared;
  state.counters["hero_deaths"] = report.clients.empty() ? 0 : report.clients.front().heroDeaths;
  state.counters["game_s"] = report.gameSeconds;
  state.counters["wall_s"] = report.wallSeconds;
  state.counters["speedup"] = report.speedUp;
}
BENCHMARK(BM_WholeMatchAlone)->Unit(benchmark::kSecond)->Iterations(1);

/// Three heroes in the middle of the map and `count` zombies of every kind
/// spread around the spawn points, past their spawn animation.
std::unique_ptr<hw::World> GardenWithHeroesAndZombies(int count) {
  auto world = std::make_unique<hw::World>();
  hw::World& w = *world;
  hw::RegisterGardenContent(w);
  hw::RegisterHeroTemplates(w);
  w.LoadSceneNow(hw::kGardenSceneName);
  hw::EnsureControlScheme(w, true);
  for (float x : {-2.0f, 0.0f, 2.0f}) w.Instantiate(hw::kDefaultHeroTemplate, {x, 0.0f, -3.0f}, hw::Quaternion::identity());
  w.StepFrames(2, kFrame);
  hw::bench::SpawnHorde(w, count, kFrame);
  return world;
}

void BM_GardenFrameChasingHeroes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto world = GardenWithHeroesAndZombies(count);
  {
    const hw::bench::InstructionCounter counted;
    for (auto _ : state) world->Step(kFrame);
  }
  int chasing = 0;
  for (auto* z : world->FindObjectsOfType<hw::ShambletZombie>()) chasing += z->target && z->target->CompareTag("Player") ? 1 : 0;
  state.counters["zombies"] = count;
  state.counters["chasing_a_hero"] = chasing;
  state.counters["heroes_left"] = static_cast<double>(world->FindGameObjectsWithTag("Player").size());
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_GardenFrameChasingHeroes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
