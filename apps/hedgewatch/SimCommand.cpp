/*
 * Plays a bot match without a window and reports it. RunSim parses the flags, RunSimMatch plays,
 * and FormatSimReport turns the result into text for stdout. In between, GardenMatchSettings
 * builds the settings, which RunSimMatch may wrap with account services or point at a relay before
 * handing them to BotMatch. With a backend, the player is signed in before the match is created
 * and the wallet is settled after play. Failures travel as text in SimReport::error, and RunSim
 * turns them into the exit code.
 */
#include "apps/hedgewatch/SimCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "content/garden/GardenContent.h"
#include "content/online/RelayBotPlay.h"
#include "content/garden/GardenProps.h"
#include "content/heroes/DeathScreen.h"
#include "content/maps/MapCatalog.h"
#include "content/heroes/HeroTemplates.h"
#include "content/plants/PlantContent.h"
#include "content/zombies/ZombieTemplates.h"
#include "backend/client/BackendClient.h"
#include "engine/core/Clock.h"
#include "game/accounts/AccountServices.h"
#include "game/accounts/CloudManager.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/plants/PlantingTally.h"
#include "engine/core/World.h"
#include "game/bots/BotHeroDriver.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw::app {

namespace {

/// Until the map has hero spawn points of its own (with team selection), heroes
/// enter a few steps short of the first garden point, side by side.
const Vector3 kHeroEntryOffsets[] = {{0.0f, 0.0f, -4.0f}, {-2.5f, 0.0f, -4.5f}, {2.5f, 0.0f, -4.5f}, {0.0f, 0.0f, -6.5f}};

// Fills one World with the templates and the single map scene a match needs. The wave count
// overrides the value loaded with the tunables, so it has to be set before the tunables are passed
// on.
void RegisterSimContent(World& world, const std::string& map, int waves) {
  GardenTunables tunables = LoadGardenTunables(DefaultGardenDataPath(), world.log());
  tunables.director.maxWave = waves;
  RegisterZombieTemplates(world);
  RegisterGardenTemplate(world, tunables);
  RegisterMapScene(world, map, tunables);
  RegisterHeroTemplates(world);
  RegisterPlantContent(world);
  RegisterGardenPropTemplates(world, LoadGardenProps(DefaultGardenPropsPath(), world.log()));
}

// Finds the garden point even while it is inactive and adds the fixed offsets to its position.
// With the point at (10, 0, 20), the first hero enters at (10, 0, 16) and the second at (7.5, 0,
// 15.5).
std::vector<Vector3> HeroEntryPoints(World& world) {
  Vector3 base;
  if (GameObject* point = world.FindIncludingInactive("GardenPos0")) base = point->transform()->position();
  std::vector<Vector3> points;
  for (Vector3 offset : kHeroEntryOffsets) points.push_back(base + offset);
  return points;
}

}  // namespace

// Translates the options into match settings without creating a World. The work that needs one is
// stored as callbacks, which is why PlayFlow can reuse registerContent and heroSpawnPoints for its
// own World.
BotMatchSettings GardenMatchSettings(const SimOptions& o, std::shared_ptr<TraceSink> trace) {
  BotMatchSettings s;
  s.seed = o.seed;
  s.clients = o.clients;
  s.scene = o.scene;
  s.heroTemplate = kDefaultHeroTemplate;
  s.heroTemplates = o.heroes;
  const int waves = o.waves;
  const std::string map = o.scene;
  // Captures copies of the map name and wave count, because the callback may run after the
  // caller's options are gone.
  s.registerContent = [map, waves](World& w) { RegisterSimContent(w, map, waves); };
  // Bots play at the desktop controls: keys, mouse and a finger for the
  // interface's buttons. Closing the death screen leads back to a new hero.
  s.prepareScene = [](World& w) {
    EnsureControlScheme(w, true);
    // The driver is looked up when the death screen calls back, not while the scene is being
    // prepared.
    AddDeathScreen(w, [&w] { w.Local<BotHeroDriver>().spawner.LeadBack(); });
  };
  s.heroSpawnPoints = HeroEntryPoints;
  s.configureBot = [](BotHeroDriver& bot) {
    bot.plantButtonName = kPlantGardenButtonName;
    bot.deathPanelName = kDeathPanelName;
  };
  s.traceSink = std::move(trace);
  return s;
}

namespace {

// Steps the match to one of three goals: its end, a number of game seconds, or the evacuation.
// untilEnd is tested first because untilEvacuation stays true by default when the end is asked
// for. The end gets 3600 + 120 = 3720 game seconds, the evacuation 3600.
bool Play(BotMatch& match, const SimOptions& o, std::string& error) {
  if (o.untilEnd) {
    if (match.StepUntil([&] { return match.MatchEnded(); }, kEvacuationTimeLimit + kMatchEndAllowance)) return true;
    error = "the match did not end (no menu scene loaded) within " +
            std::to_string(static_cast<int>(kEvacuationTimeLimit + kMatchEndAllowance)) + " s of game time";
    return false;
  }
  if (!o.untilEvacuation) {
    // The condition is never true, so the time limit is what stops the stepping. Running out of
    // time is the goal here, and the result is therefore ignored.
    match.StepUntil([] { return false; }, o.untilSeconds);
    return true;
  }
  if (match.StepUntil([&] { return match.EvacuationReached(); }, kEvacuationTimeLimit)) return true;
  error = "no hero reached an open evacuation zone within " + std::to_string(static_cast<int>(kEvacuationTimeLimit)) +
          " s of game time";
  return false;
}

// Picks the singular for exactly 1: "1 wave", but "0 waves" and "10 waves".
std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// ---------------------------------------------------------------- a signed-in player

/// Real seconds a sign-in, or the last writes after a match, may take before the run fails.
constexpr double kAccountWaitSeconds = 30.0;

// Shared by SignInPlayer and the match's own account services. Both must use the same data folder,
// or the match would not find the session that the sign-in stored.
backend::BackendOptions PlayerBackend(const SimOptions& o) {
  backend::BackendOptions options;
  options.serverUrl = o.backend;
  options.stateDir = o.dataDir;
  return options;
}

std::string Lowered(std::string s) {
  // Taking the character as unsigned char matters: std::tolower has undefined behaviour for
  // negative values other than EOF, which a plain char can hold for non-ASCII text.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

/// Runs `step` (frames, real time passing) until `done` or kAccountWaitSeconds.
template <class Step, class Pred>
bool WaitFor(Step step, Pred done) {
  // The limit is real time on a steady clock, so changes to the system time do not move it. The
  // condition is tested before the deadline, so one that already holds succeeds without a step.
  // The short sleep leaves the processor free while the answer is on its way.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAccountWaitSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Signs the player in from their data folder before the match (registering first when asked, or
/// signing in when the account exists already), so the match's client starts with that session.
bool SignInPlayer(const SimOptions& o, std::string& error) {
  // A temporary World used for the sign-in alone; it ends with this function. What carries over to
  // the match is the session in the data folder.
  World w;
  backend::BackendClient& client = w.Local<backend::BackendClient>();
  if (!client.Configure(PlayerBackend(o))) {
    error = "the backend " + o.backend + " cannot be used";
    return false;
  }
  const auto& user = client.CurrentUser();
  // A stored session for the same e-mail, compared without regard to case, is reused without a new
  // sign-in. A session for another player is signed out first.
  if (user && Lowered(user->email) == Lowered(o.account)) return true;
  if (user) client.SignOut();
  auto attempt = [&](bool create) {
    std::optional<backend::AuthResult> result;
    auto done = [&](const backend::AuthResult& r) { result = r; };
    if (create) client.CreateUserWithEmailAndPassword(o.account, o.password, done);
    else client.SignInWithEmailAndPassword(o.account, o.password, done);
    // The answer arrives through the callback while the World is stepped. If none comes within the
    // wait, the optional stays empty, which the code below reports as "no answer".
    WaitFor([&] { w.Step(1.0f / 60.0f); }, [&] { return result.has_value(); });
    return result;
  };
  auto result = attempt(o.registerAccount);
  // An e-mail that is already registered is the one failure that leads to a second attempt, this
  // time as a plain sign-in. This lets the same --register command be run repeatedly.
  if (o.registerAccount && result && result->error == backend::BackendError::EmailAlreadyInUse) result = attempt(false);
  if (!result || !result->ok()) {
    error = "signing in as " + o.account + " failed: " + (result ? result->message : "no answer from " + o.backend);
    return false;
  }
  return true;
}

/// After the match: the wallet has taken the match's coins and the server has answered every write.
bool SettleAccount(BotMatch& match, SimReport& report) {
  World& w = match.world(0);
  // The match keeps stepping while it waits. The three conditions must hold together: the wallet
  // has loaded its coins, no match coins are pending, and no backend write is outstanding. The
  // wallet is looked up again on each test, and a missing one counts as not settled.
  const bool settled = WaitFor([&] { match.Step(); }, [&] {
    const CloudManager* wallet = CloudManager::Instance(w);
    return wallet && wallet->coinsLoaded && w.Local<PendingMatchCoins>().Pending() == 0 &&
           w.Local<backend::BackendClient>().pendingWrites() == 0;
  });
  // The balance is read even after a timeout, so the report can show what the wallet held. Without
  // a wallet, coins stays -1.
  if (const CloudManager* wallet = CloudManager::Instance(w)) report.coins = wallet->PlayerCoins();
  if (!settled) report.error = "the match's coins and seeds did not all reach the backend within " +
                               std::to_string(static_cast<int>(kAccountWaitSeconds)) + " s";
  return settled;
}

}  // namespace

// Compares each client with the first, which is enough to show that they agree with one another.
// An empty list gives true, and front() is reached just inside the loop, where the list has an
// element.
bool ClientsAgree(const std::vector<BotClientState>& clients) {
  for (const BotClientState& c : clients) {
    const BotClientState& first = clients.front();
    if (c.wave != first.wave || c.zombiesOnScene != first.zombiesOnScene || c.evacuationZone != first.evacuationZone) {
      return false;
    }
  }
  return true;
}

// The order matters: the trace file is opened and the player signed in before the match exists, so
// either failure ends the run early. Early returns leave report.ok false with the reason in error.
SimReport RunSimMatch(const SimOptions& o) {
  SimReport report;
  std::shared_ptr<TraceSink> trace;
  if (!o.tracePath.empty()) {
    auto file = std::make_shared<FileTraceSink>(o.tracePath);
    if (!file->ok()) {
      report.error = "cannot write the trace file " + o.tracePath;
      return report;
    }
    trace = file;
  }
  // Keeps a file-typed handle for the flush after the match, since the settings and their sink are
  // moved into BotMatch. Without a trace path this is null.
  std::shared_ptr<FileTraceSink> traceFile = std::dynamic_pointer_cast<FileTraceSink>(trace);
  SystemClock wall;
  const double startedAt = wall.RealtimeSeconds();
  BotMatchSettings settings = GardenMatchSettings(o, trace);
  if (!o.backend.empty()) {
    if (!SignInPlayer(o, report.error)) return report;
    auto content = settings.registerContent;
    const backend::BackendOptions account = PlayerBackend(o);
    // Wraps the original callback so that account services start in the World before the game
    // content is registered. Both captures are copies, as settings is moved away later.
    settings.registerContent = [content, account](World& w) {
      StartAccountServices(w, account);
      content(w);
    };
  }
  if (!o.relay.empty()) {
    // Players of other processes share the relay: user ids must differ between them.
    const std::string prefix = "bot-" + std::to_string(getpid()) + "-";
    // The process id goes into the user id prefix: process 4321 uses "bot-4321-". This call
    // changes settings, so it has to come before they are moved into the match.
    if (auto used = UseRelayForBots(settings, {o.relay, prefix, o.speed}); !used) {
      report.error = used.error();
      return report;
    }
  }
  BotMatch match(std::move(settings));
  if (!match.Begin(report.error)) return report;
  if (!o.relay.empty()) {
    const RelayClient& relay = match.world(0).Local<RelayClient>();
    std::fprintf(stderr, "hedgewatch sim: in room %s%s, players %zu\n",
                 relay.CurrentRoom() ? relay.CurrentRoom()->Name().c_str() : "?", relay.IsMasterClient() ? " as master" : "",
                 relay.PlayerList().size());
  }
  // Hero names are checked here rather than during parsing, because templates are known to a World
  // and not to the option parser. The first client's World answers for the match.
  for (const std::string& hero : o.heroes) {
    if (match.world(0).HasTemplate(hero)) continue;
    report.error = "there is no hero \"" + hero + "\"";
    return report;
  }
  report.ok = Play(match, o, report.error);
  // Settling is tried just when play reached its goal, and a failure to settle turns the whole run
  // into a failed one.
  if (report.ok && !o.backend.empty()) report.ok = SettleAccount(match, report);
  // The clock started before the sign-in, so wall time includes signing in and settling the
  // account as well as play.
  report.wallSeconds = wall.RealtimeSeconds() - startedAt;
  report.gameSeconds = match.gameSeconds();
  // For example, 600 game seconds in 5 real seconds give 120. A measured wall time of zero gives 0
  // instead of a division by zero.
  report.speedUp = report.wallSeconds > 0.0 ? report.gameSeconds / report.wallSeconds : 0.0;
  for (int i = 0; i < match.clients(); ++i) report.clients.push_back(match.State(i));
  for (int i = 0; i < match.clients(); ++i) {
    const PlantingTally tally = match.world(i).Local<PlantingTally>();
    report.plants.push_back({tally.plantings, tally.plantDeaths, SeedsLeft(match.world(i))});
  }
  report.clientsAgree = ClientsAgree(report.clients);
  // Flushed after play and settling, so steps made while waiting for the backend come before it. A
  // failure here replaces any earlier error text.
  if (traceFile && !traceFile->Flush()) {
    // A trace with lines missing is no record of the match.
    report.ok = false;
    report.error = "the trace file " + o.tracePath + " could not be written in full";
  }
  return report;
}

// Builds the text from the options and the report without touching a match. A run that stopped
// before client states were collected gets the heading line and nothing more; its reason is
// printed by RunSim.
std::string FormatSimReport(const SimOptions& o, const SimReport& r) {
  std::ostringstream out;
  out << "hedgewatch sim: seed " << o.seed << ", " << Plural(o.clients, "client", "clients") << ", "
      << Plural(o.waves, "wave", "waves") << (o.scene == kGardenSceneName ? "" : ", on " + o.scene) << "\n";
  if (r.clients.empty()) return out.str();
  // The master's (or the lone client's) count is the match's.
  const BotClientState& m = r.clients.front();
  int deaths = 0;
  for (const BotClientState& c : r.clients) deaths += c.heroDeaths;
  char line[160];
  // Pads the name to 18 columns: "hero deaths" has 11 characters and gets 7 spaces. Names must not
  // exceed 18 characters, because the subtraction is unsigned and would wrap to a huge count.
  auto row = [&](const char* name, const std::string& value) { out << "  " << name << std::string(18 - std::string(name).size(), ' ') << value << "\n"; };
  row("waves cleared", std::to_string(m.wavesCleared) + " of " + std::to_string(o.waves));
  row("zombies spawned", std::to_string(m.zombiesSpawned));
  row("zombies killed", std::to_string(m.zombiesKilled));
  std::snprintf(line, sizeof line, "%.1f", m.gardenHealth);
  row("garden health", m.gardenPlanted ? line : "not planted");
  row("hero deaths", std::to_string(deaths));
  bool reached = false;
  for (const BotClientState& c : r.clients) reached = reached || c.heroInEvacuation;
  // A negative zone means none has opened. Otherwise the zone counts as reached if some client's
  // hero stands in it, or if the first client has already left the map.
  row("evacuation", m.evacuationZone < 0 ? "not open" : "zone " + std::to_string(m.evacuationZone) +
                                                         (reached || m.leftMap ? ", reached" : ", open"));
  if (o.untilEnd) {
    row("coins shown", m.coinsShown < 0 ? "none" : std::to_string(m.coinsShown));
    // The match end is stricter than the evacuation row: one client still on the map is enough for
    // "still on the map".
    bool allLeft = true;
    for (const BotClientState& c : r.clients) allLeft = allLeft && c.leftMap;
    row("match end", allLeft ? "menu scene loaded" : "still on the map");
  }
  if (r.clients.size() > 1) row("clients agree", r.clientsAgree ? "yes (wave, zombie count, zone)" : "NO");
  // The per-client rows appear on disagreement, to show which value differs.
  if (!r.clientsAgree) {
    for (size_t i = 0; i < r.clients.size(); ++i) {
      const BotClientState& c = r.clients[i];
      std::snprintf(line, sizeof line, "wave %d, %d zombies on the field, zone %d, %d waves cleared", c.wave,
                    c.zombiesOnScene, c.evacuationZone, c.wavesCleared);
      row(("client " + std::to_string(i)).c_str(), line);
    }
  }
  for (size_t i = 0; i < r.plants.size(); ++i) {
    const SimReport::Plants& p = r.plants[i];
    std::string seeds;
    // Joins the counts with slashes, so seeds of 3, 0 and 2 read "3/0/2".
    for (int n : p.seedsLeft) seeds += (seeds.empty() ? "" : "/") + std::to_string(n);
    row(("plants, client " + std::to_string(i)).c_str(),
        std::to_string(p.plantings) + " planted, " + std::to_string(p.plantDeaths) + " died, seeds left " + seeds);
  }
  // The buffer is reused from row to row; row() takes its value as a std::string, so the text is
  // copied before the next snprintf overwrites it.
  std::snprintf(line, sizeof line, "%.1f s", r.gameSeconds);
  row("game time", line);
  std::snprintf(line, sizeof line, "%.2f s", r.wallSeconds);
  row("wall time", line);
  std::snprintf(line, sizeof line, "%.0fx real time", r.speedUp);
  row("speed-up", line);
  if (!o.backend.empty()) row("coins", o.account + ": " + std::to_string(r.coins));
  if (!o.tracePath.empty()) row("trace", o.tracePath);
  return out.str();
}

namespace {

std::string MapNamesListed() {
  std::string out;
  for (const char* name : kMapNames) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

/// -1 to go on, otherwise the exit code (help printed, or bad flags).
int ParseOptions(int argc, char** argv, SimOptions& o) {
  CLI::App app{"Play a whole garden-defence match on a map (\"Garden\" by default) headless, with a bot hero for each client,\n"
               "at 60 frames a second of game time as fast as the machine allows. The same seed and flags give\n"
               "the same match and a byte-identical trace.",
               "hedgewatch sim"};
  std::string until = "evacuation";
  // Read signed, so "-1" is refused instead of wrapping to a huge seed.
  std::int64_t seed = static_cast<std::int64_t>(o.seed);
  app.add_option("--seed", seed, "seed of the match (0 or more)")->check(CLI::NonNegativeNumber)->capture_default_str();
  app.add_option("--scene,--map", o.scene, "the map played (over a relay, the map matchmaking asks for): " + MapNamesListed())
      ->check(CLI::Validator(
          [](const std::string& name) { return FindMap(name) ? std::string() : "there is no map \"" + name + "\"; the maps are " + MapNamesListed(); },
          "MAP"))
      ->capture_default_str();
  app.add_option("--clients", o.clients, "clients: 1 plays alone, more join one room over an in-process relay")
      ->check(CLI::Range(1, BotMatchSettings::kMaxClients))
      ->capture_default_str();
  app.add_option("--waves", o.waves, "waves before the evacuation")->check(CLI::Range(1, 1000))->capture_default_str();
  app.add_option("--heroes", o.heroes, "the hero each client plays, in client order (NAME,NAME,...); the rest play " +
                                            std::string(kDefaultHeroTemplate))
      ->delimiter(',');
  app.add_option("--relay", o.relay, "play over a running hedgewatch-relay at HOST:PORT, the room found by matchmaking "
                 "on the map (several processes with --clients 1 meet in one room)");
  app.add_option("--speed", o.speed, "over a relay: game time over real time")->check(CLI::PositiveNumber)->capture_default_str();
  std::string passwordFile;
  app.add_option("--backend", o.backend, "play signed in on this hedgewatch-backend (http:// or https://): the match's "
                 "coins go to the wallet and the seeds to the inventory there (one client)");
  app.add_option("--account", o.account, "with --backend: the player's e-mail");
  app.add_option("--password-file", passwordFile, "with --backend: a file whose first line is the password")
      ->check(CLI::ExistingFile);
  app.add_flag("--register", o.registerAccount, "with --backend: register the account first (signs in if it exists)");
  app.add_option("--data", o.dataDir, "with --backend: the player's data folder (session and unsent writes)");
  app.add_option("--trace", o.tracePath, "write the match trace (JSON lines) to this file");
  app.add_option("--until", until, "'evacuation' (a hero stands in the open zone), 'end' (the summary is over and the menu "
                 "scene loads) or a number of game seconds")
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 signals --help through the same exception type as bad flags. exit() prints the fitting
    // text and returns 0 for help, nonzero for errors.
    return app.exit(e);
  }
  // Negative values were refused during parsing, so the conversion keeps the number unchanged.
  o.seed = static_cast<std::uint64_t>(seed);
  if (!o.backend.empty()) {
    if (o.account.empty() || passwordFile.empty() || o.dataDir.empty() || o.clients != 1) {
      std::fprintf(stderr, "hedgewatch sim: --backend needs --account, --password-file and --data, and one client\n");
      return 2;
    }
    std::ifstream in(passwordFile);
    std::getline(in, o.password);
    // getline removes the newline but leaves the carriage return of a file with Windows line
    // endings, which would otherwise become part of the password.
    if (!o.password.empty() && o.password.back() == '\r') o.password.pop_back();
    if (o.password.empty()) {
      std::fprintf(stderr, "hedgewatch sim: the password file %s has no password on its first line\n", passwordFile.c_str());
      return 2;
    }
  }
  if (until == "evacuation") return -1;
  if (until == "end") {
    o.untilEnd = true;
    return -1;
  }
  try {
    size_t used = 0;
    o.untilSeconds = std::stod(until, &used);
    o.untilEvacuation = false;
    // The whole text must be a number: for "90s", stod reads 2 of 3 characters and the value is
    // refused. The range test also turns away "nan", since comparisons with it are false. Text
    // with no number at all makes stod throw and reaches the same message.
    if (used == until.size() && o.untilSeconds > 0.0 && o.untilSeconds <= 1e6) return -1;
  } catch (const std::exception&) {
  }
  std::fprintf(stderr, "hedgewatch sim: --until takes 'evacuation', 'end' or game seconds (0 to 1000000), not '%s'\n",
               until.c_str());
  return 2;
}

}  // namespace

// Exit codes: 0 for success, 1 for a match that failed or whose clients disagree, and CLI11's own
// code or 2 for bad flags. The report goes to stdout before the checks, so a failed run still
// shows its figures, while error text goes to stderr.
int RunSim(int argc, char** argv) {
  SimOptions options;
  const int parsed = ParseOptions(argc, argv, options);
  if (parsed >= 0) return parsed;
  const SimReport report = RunSimMatch(options);
  std::fputs(FormatSimReport(options, report).c_str(), stdout);
  if (!report.ok) {
    std::fprintf(stderr, "hedgewatch sim: %s\n", report.error.c_str());
    return 1;
  }
  // Checked apart from report.ok: a match can reach its goal and still fail here because the
  // clients saw different states.
  if (!report.clientsAgree) {
    std::fprintf(stderr, "hedgewatch sim: the clients disagree about the match\n");
    return 1;
  }
  return 0;
}

}  // namespace hw::app
