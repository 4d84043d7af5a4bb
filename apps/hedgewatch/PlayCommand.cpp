// `hedgewatch play`: one client in a window. The World steps exactly 1/60 s of
// game time per simulation frame, as headless runs do, so a seed and the same
// inputs give the same match; the window only reads it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apps/hedgewatch/Commands.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "engine/core/World.h"
#include "game/heroes/movement/IsPCControls.h"

#ifdef HW_WITH_RENDER
#include "render/DemoScene.h"
#include "render/FrameLoop.h"
#include "render/GameView.h"
#endif

namespace hw::app {

namespace {

struct PlayOptions {
  std::string scene = "Garden";
  int bots = 0;
  std::uint64_t seed = 1;
  int width = 1280;
  int height = 720;
  int frames = -1;
  std::string screenshot;
  bool touch = false;
};

/// -1 to go on, otherwise the exit code (help printed, or bad flags).
int ParseOptions(int argc, char** argv, PlayOptions& o) {
  CLI::App app{"Play a garden-defence match in a window with keyboard and mouse.\n"
               "With --frames the match runs that many 1/60 s frames offscreen-capable and unpaced, with\n"
               "preferences kept in memory and a stepped clock, so the same seed gives the same picture.",
               "hedgewatch play"};
  app.add_option("--scene", o.scene, "scene to start in")->capture_default_str();
  app.add_option("--bots", o.bots, "bot heroes playing beside you")->check(CLI::Range(0, 32))->capture_default_str();
  app.add_option("--seed", o.seed, "seed of the World's random generator")->capture_default_str();
  app.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(64, 8192))->capture_default_str();
  app.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(64, 8192))->capture_default_str();
  auto* frames = app.add_option("--frames", o.frames, "run exactly N frames, then exit")->check(CLI::Range(1, 1000000));
  app.add_option("--screenshot", o.screenshot, "with --frames: save the last frame as this PNG")->needs(frames);
  app.add_flag("--touch", o.touch, "touch controls, the mouse's left button as the finger");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return -1;
}

#ifdef HW_WITH_RENDER

/// $XDG_DATA_HOME/hedgewatch, or ~/.local/share/hedgewatch.
std::string UserDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/hedgewatch";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/hedgewatch";
  return "";
}

std::unique_ptr<World> MakeWorld(const PlayOptions& o) {
  WorldConfig config;
  config.seed = o.seed;
  config.name = "client";
  config.echoLog = true;
  if (o.frames < 0) {
    config.dataDir = UserDataDir();
    config.clock = std::make_shared<SystemClock>();
  }
  return std::make_unique<World>(config);
}

/// Where the local hero enters a map that has heroes: a few steps short of the
/// first garden point, facing it. (Maps get their own hero spawn points with
/// team selection; until then every map starts the hero here.)
Vector3 HeroStart(World& world) {
  const Vector3 offset{0.0f, 0.0f, -4.0f};
  if (GameObject* point = world.FindIncludingInactive("GardenPos0")) return point->transform()->position() + offset;
  return offset;
}

void RegisterContent(World& world) {
  RegisterGardenContent(world);
  RegisterHeroTemplates(world);
}

/// The scene's control scheme, unless --touch asks for the touch scheme; true for the desktop scheme.
bool ChooseControlScheme(World& world, const PlayOptions& o) {
  const bool desktop = !o.touch && (world.FindObjectOfType<IsPCControls>(true) ? IsPCControls::ReadFrom(world) : true);
  EnsureControlScheme(world, desktop);
  return desktop;
}

void SpawnLocalHero(World& world) {
  if (!world.HasTemplate(kDefaultHeroTemplate)) return;
  world.Instantiate(kDefaultHeroTemplate, HeroStart(world), Quaternion::identity());
}

bool StartScene(World& world, const PlayOptions& o) {
  RegisterContent(world);
  render::RegisterDemoScene(world);
  std::string scene = o.scene;
  if (!world.HasScene(scene)) {
    world.log().Warning("play: the scene \"" + scene + "\" is not part of this build; showing the built-in demo scene \"" +
                        render::kDemoSceneName + "\" instead");
    scene = render::kDemoSceneName;
  }
  if (!world.LoadSceneNow(scene)) {
    world.log().Error("play: the scene \"" + scene + "\" could not be loaded");
    return false;
  }
  // The demo scene is a picture only; a map gets the player's hero.
  if (scene != render::kDemoSceneName) SpawnLocalHero(world);
  return true;
}

int Play(const PlayOptions& o) {
  std::unique_ptr<World> world = MakeWorld(o);
  if (o.bots > 0) world->log().Warning("play: bot heroes are not part of this build yet; --bots is ignored");
  if (!StartScene(*world, o)) return 1;
  const bool desktop = ChooseControlScheme(*world, o);

  render::GameViewSettings settings;
  settings.window.width = o.width;
  settings.window.height = o.height;
  settings.window.vsync = o.frames < 0;
  settings.scheme = desktop ? render::ControlScheme::Desktop : render::ControlScheme::Touch;
  std::string error;
  std::unique_ptr<render::GameView> view = render::GameView::Open(settings, error);
  if (!view) {
    std::fprintf(stderr, "hedgewatch play: %s\n", error.c_str());
    return 1;
  }
  world->log().Info("play: " + view->Describe() + (view->offscreen() ? " (offscreen)" : ""));
  if (!view->warnings().empty()) world->log().Warning("play: " + view->warnings());

  render::FrameLoopOptions loop;
  loop.frames = o.frames;
  loop.screenshotPath = o.screenshot;
  const render::FrameLoopResult result = render::FrameLoop(*view, *world).Run(loop);
  if (!world->quitRequested()) world->Quit();
  if (!result.ok) {
    std::fprintf(stderr, "hedgewatch play: %s\n", result.error.c_str());
    return 1;
  }
  if (!o.screenshot.empty()) world->log().Info("play: saved " + o.screenshot);
  return 0;
}

#else

int Play(const PlayOptions&) {
  std::fprintf(stderr, "hedgewatch play: this build has no window (configured with HW_RENDER=OFF)\n");
  return 1;
}

#endif

}  // namespace

int RunPlay(int argc, char** argv) {
  PlayOptions options;
  const int parsed = ParseOptions(argc, argv, options);
  if (parsed >= 0) return parsed;
  return Play(options);
}

}  // namespace hw::app
