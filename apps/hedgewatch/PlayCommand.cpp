// `hedgewatch play`: one client in a window. The World steps exactly 1/60 s of
// game time per simulation frame, as headless runs do, so a seed and the same
// inputs give the same match; the window only reads it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apps/hedgewatch/Commands.h"
#include "content/maps/MapCatalog.h"
#include "engine/core/World.h"
#include "backend/client/BackendConfig.h"
#include "game/accounts/AccountServices.h"
#include "game/common/ClientConfig.h"
#include "game/bots/BotMatch.h"
#include "game/common/NetRole.h"

#ifdef HW_WITH_SIM
#include "apps/hedgewatch/PlayFlow.h"
#include "content/loading/GameScenes.h"
#include "content/accounts/AccountPanels.h"
#include "content/profile/ProfilePanels.h"
#include "content/online/OnlinePanels.h"
#include "content/progression/ProgressionContent.h"
#include "apps/hedgewatch/SimCommand.h"
#endif
#ifdef HW_WITH_RENDER
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "content/garden/MatchEndContent.h"
#include "content/startup/StartupScene.h"
#include "content/sounds/ClipSynth.h"
#include "game/bots/BotHeroDriver.h"
#include "game/bots/BotHeroSpawner.h"
#include "game/heroes/movement/IsPCControls.h"
#include "render/AudioOutput.h"
#include "render/DemoScene.h"
#include "render/FrameLoop.h"
#include "render/GameView.h"
#endif

namespace hw::app {

namespace {

struct PlayOptions {
  /// "MainLoad" (the default) starts the game as a player meets it; a map's name starts a match on it at once.
  std::string scene = "MainLoad";
  int bots = 0;
  std::uint64_t seed = 1;
  int width = 1280;
  int height = 720;
  int frames = -1;
  std::string screenshot;
  bool touch = false;
  std::string backend;  ///< hedgewatch-backend address; empty for the embedded backend.
  std::string config;   ///< The client's config file; empty for none.
  ClientConfig clientConfig;  ///< What the config file gives (--backend goes before its backend).
};

/// -1 to go on, otherwise the exit code (help printed, or bad flags).
int ParseOptions(int argc, char** argv, PlayOptions& o) {
  CLI::App app{"Play a garden-defence match in a window with keyboard and mouse.\n"
               "With --frames the match runs that many 1/60 s frames offscreen-capable and unpaced, with\n"
               "preferences kept in memory and a stepped clock, so the same seed gives the same picture.",
               "hedgewatch play"};
  app.add_option("--scene", o.scene,
                 "scene to start in: MainLoad (the game from its start-up screen), MenuScene, or a map: Garden, VorgashEstate or BulwixHills (a match at once)")->capture_default_str();
  app.add_option("--bots", o.bots, "bot heroes playing beside you, each its own client in one room")
      ->check(CLI::Range(0, BotMatchSettings::kMaxClients - 1))
      ->capture_default_str();
  app.add_option("--seed", o.seed, "seed of the World's random generator")->capture_default_str();
  app.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(64, 8192))->capture_default_str();
  app.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(64, 8192))->capture_default_str();
  auto* frames = app.add_option("--frames", o.frames, "run exactly N frames, then exit")->check(CLI::Range(1, 1000000));
  app.add_option("--screenshot", o.screenshot, "with --frames: save the last frame as this PNG")
      ->needs(frames)
      ->check(CLI::Validator(
          [](const std::string& name) {
            const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
            return png ? std::string() : "the screenshot is written as PNG; its name must end in .png: " + name;
          },
          "FILE.png"));
  app.add_flag("--touch", o.touch, "touch controls, the mouse's left button as the finger");
  app.add_option("--backend", o.backend,
                 "hedgewatch-backend address (http:// or https://) for accounts, coins and seeds; "
                 "without it the config file's backend, else the embedded backend in the user's data folder");
  app.add_option("--config", o.config,
                 "the client's config file (JSON): {\"backend\": ADDRESS or {\"url\", \"caCertificate\"}, "
                 "\"relays\": {REGION: \"HOST:PORT\"}}");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (!o.backend.empty() && !backend::IsBackendAddress(o.backend)) {
    std::fprintf(stderr, "hedgewatch play: --backend must be an http:// or https:// address, got \"%s\"\n", o.backend.c_str());
    return 2;
  }
  if (!o.config.empty()) {
    auto config = LoadClientConfig(o.config);
    if (!config) {
      std::fprintf(stderr, "hedgewatch play: %s\n", config.error().c_str());
      return 2;
    }
    o.clientConfig = std::move(*config);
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

/// The player's accounts, coins and seeds; a --frames run touches no user files
/// unless it was given a backend to use (and then keeps its sign-in in memory).
void StartAccounts(World& w, const PlayOptions& o) {
  backend::BackendOptions options = o.clientConfig.backend;
  if (!o.backend.empty()) options.serverUrl = o.backend;
  if (o.frames >= 0 && options.serverUrl.empty()) return;
  if (o.frames < 0) options.stateDir = UserDataDir();
  StartAccountServices(w, std::move(options));
}

/// What the window shows and steps: a match on a map, where the player's hero
/// is client 0 and bots play the other clients of the room, or the demo scene.
class PlaySession {
 public:
  /// Null with the reason logged (to stderr) when nothing can be started.
  static std::unique_ptr<PlaySession> Start(const PlayOptions& o);

  World& world() { return flow_ ? flow_->world() : match_ ? match_->world(0) : *demo_; }
  bool desktopControls() { return flow_ ? flowDesktop_ : IsPCControls::ReadFrom(world()); }
  /// The pause menu's way back to the game's menu, inside a match of the game's flow.
  void OfferLeave(render::GameView& view) {
#ifdef HW_WITH_SIM
    if (!flow_) return;
    PlayFlow* flow = flow_.get();
    view.canLeaveMatch = [flow](World&) { return flow->CanLeaveMatch(); };
    view.leaveMatch = [flow](World&) { flow->LeaveMatch(); };
#else
    (void)view;
#endif
  }
  /// Once before every simulation step: the player gets a hero when there is none.
  void BeforeStep() {
    if (flow_) flow_->BeforeStep();
    // Only on the map: the end of the match leads to the menu, where nobody has a hero.
    if (heroes_ && FindMap(world().activeSceneName())) heroes_->Update();
  }
  /// One 1/60 s step of every World in the match (and its relay).
  void Step() {
    if (flow_) flow_->Step();
    else if (match_) match_->Step();
    else demo_->Step(static_cast<float>(render::FramePacer::kStep));
  }

 private:
  bool StartFlow(const PlayOptions& o);
  bool StartMatch(const PlayOptions& o);
  bool StartDemo(const PlayOptions& o);

#ifdef HW_WITH_SIM
  std::unique_ptr<PlayFlow> flow_;
#else
  std::unique_ptr<World> flow_;  // never made without the game's content
#endif
  bool flowDesktop_ = true;
  std::unique_ptr<BotMatch> match_;
  std::unique_ptr<BotHeroSpawner> heroes_;
  std::unique_ptr<World> demo_;
};

std::unique_ptr<PlaySession> PlaySession::Start(const PlayOptions& o) {
  std::unique_ptr<PlaySession> session(new PlaySession());
#ifdef HW_WITH_SIM
  bool started = false;
  if (FindMap(o.scene)) started = session->StartMatch(o);
  else if (o.scene == kMainLoadSceneName || o.scene == kMenuSceneName) started = session->StartFlow(o);
  else started = session->StartDemo(o);
#else
  const bool started = session->StartDemo(o);
#endif
  if (!started) return nullptr;
  return session;
}

#ifdef HW_WITH_SIM
bool PlaySession::StartFlow(const PlayOptions& o) {
  PlayFlowOptions options;
  options.seed = o.seed;
  options.desktop = !o.touch;
  flowDesktop_ = options.desktop;
  options.startScene = o.scene;
  if (o.frames < 0) options.dataDir = UserDataDir();
  flow_ = std::make_unique<PlayFlow>(options);
  World& w = flow_->world();
  w.log().EchoToStderr(true);
  if (o.bots > 0) w.log().Warning("play: bots play beside you only in a match started on a map (--scene Garden, VorgashEstate or BulwixHills); --bots is ignored");
  StartAccounts(w, o);
  // What the other parts of the game show in the start-up scene and the menu.
  RegisterProfilePanels(w);
  RegisterAccountPanels(w);
  // The relays of the config (a hedgewatch-relay on this machine by default), the menu's online panels, the
  // watchdog. A --frames run reaches only a relay its config names, so its picture does not depend on one running.
  StartOnlinePlay(w, o.clientConfig.relays, o.frames < 0);
  RegisterProgression(w);
  // A --frames run keeps UTC, so its picture is the same on every machine.
  if (o.frames < 0) UseMachineTimeZone(w);
  std::string error;
  if (!flow_->Begin(error)) {
    std::fprintf(stderr, "hedgewatch play: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool PlaySession::StartMatch(const PlayOptions& o) {
  SimOptions sim;
  sim.seed = o.seed;
  sim.scene = o.scene;
  sim.clients = 1 + o.bots;
  BotMatchSettings settings = GardenMatchSettings(sim);
  // Bots play at the desktop controls; the player at the ones asked for.
  const bool touch = o.touch;
  settings.prepareScene = [touch](World& w) { EnsureControlScheme(w, !(touch && w.name() == "client0")); };
  // The end of the match leads to the game's own menu, not a bare one; the player's client
  // has its quests in the match and its shop in that menu, as from the start-up screen.
  settings.registerContent = [base = settings.registerContent](World& w) {
    base(w);
    RegisterGameScenes(w);
    if (w.name() == "client0") RegisterProgression(w);
  };
  match_ = std::make_unique<BotMatch>(settings);
  std::string error;
  if (!match_->Begin(error)) {
    std::fprintf(stderr, "hedgewatch play: the match could not start: %s\n", error.c_str());
    return false;
  }
  World& w = match_->world(0);
  w.log().EchoToStderr(true);
  // Client 0 is played from the window; its bot only lends the way a hero comes back after death.
  w.Local<BotHeroDriver>().Stop();
  heroes_ = std::make_unique<BotHeroSpawner>(w);
  heroes_->heroTemplate = settings.heroTemplate;
  heroes_->spawnPoints = settings.heroSpawnPoints(w);
  StartAccounts(w, o);
  return true;
}
#endif

bool PlaySession::StartDemo(const PlayOptions& o) {
  WorldConfig config;
  config.seed = o.seed;
  config.name = "client";
  config.echoLog = true;
  if (o.frames < 0) config.dataDir = UserDataDir();
  demo_ = std::make_unique<World>(config);
  demo_->log().Warning("play: the scene \"" + o.scene + "\" is not part of this build; showing the built-in demo scene \"" +
                       render::kDemoSceneName + "\" instead");
  render::RegisterDemoScene(*demo_);
  if (o.bots > 0) demo_->log().Warning("play: the demo scene has no heroes; --bots is ignored");
  return demo_->LoadSceneNow(render::kDemoSceneName);
}

/// A video driver the user chose (SDL_VIDEODRIVER) other than the offscreen one
/// can show the window without X or Wayland (kmsdrm, a framebuffer).
bool ExplicitVideoDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver && std::string(driver) != "offscreen";
}

std::string FrameFigures(const render::FrameLoopResult& r) {
  char text[160];
  const double frames = r.frames > 0 ? r.frames : 1;
  std::snprintf(text, sizeof text, "play: %d frames drawn, %d steps of 1/60 s; %.2f ms stepping and %.2f ms drawing a frame",
                r.frames, r.steps, r.simSeconds * 1000.0 / frames, r.drawSeconds * 1000.0 / frames);
  return text;
}

int Play(const PlayOptions& o) {
  // Without a display a played match would run in an invisible window until killed.
  if (o.frames < 0 && !render::Window::DisplayAvailable() && !ExplicitVideoDriver()) {
    std::fprintf(stderr,
                 "hedgewatch play: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "run with --frames N for an offscreen match\n");
    return 1;
  }
  std::unique_ptr<PlaySession> session = PlaySession::Start(o);
  if (!session) return 1;
  World& world = session->world();

  render::GameViewSettings settings;
  settings.window.width = o.width;
  settings.window.height = o.height;
  settings.window.vsync = o.frames < 0;
  settings.scheme = session->desktopControls() ? render::ControlScheme::Desktop : render::ControlScheme::Touch;
  std::string error;
  std::unique_ptr<render::GameView> view = render::GameView::Open(settings, error);
  if (!view) {
    std::fprintf(stderr, "hedgewatch play: %s\n", error.c_str());
    return 1;
  }
  world.log().Info("play: " + view->Describe() + (view->offscreen() ? " (offscreen)" : ""));
  if (!view->warnings().empty()) world.log().Warning("play: " + view->warnings());
  // A played match sounds on the speakers; a fixed-count run steps faster than real time, so it mixes headless.
  ClipSynth::Install(world);
  const render::AudioOutput audio(world, o.frames < 0);

  // The window is paced by the machine's clock; the match keeps its own.
  SystemClock wallClock;
  render::FrameLoopOptions loop;
  loop.frames = o.frames;
  loop.screenshotPath = o.screenshot;
  loop.pacingClock = &wallClock;
  loop.beforeStep = [&](World&) { session->BeforeStep(); };
  loop.step = [&] { session->Step(); };
  // Alone the Escape menu stops the match; a room goes on without the player.
  loop.paused = [&] { return view->pauseMenu().isOpen() && IsAlone(world); };
  session->OfferLeave(*view);
  const render::FrameLoopResult result = render::FrameLoop(*view, world).Run(loop);
  if (!world.quitRequested()) world.Quit();
  if (!result.ok) {
    std::fprintf(stderr, "hedgewatch play: %s\n", result.error.c_str());
    return 1;
  }
  if (!o.screenshot.empty()) world.log().Info("play: saved " + o.screenshot);
  world.log().Info(FrameFigures(result));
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
