#pragma once
// `hedgewatch sim`: whole garden-defence matches on a map ("Garden" by default), played
// headless by bot heroes, alone or with several clients in one room of an
// in-process relay, stepped at 60 frames a second of game time as fast as the
// machine allows. The match core is callable in-process, so tests run the
// same thing the command does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/bots/BotMatch.h"

namespace hw::app {

struct SimOptions {
  std::uint64_t seed = 1;
  std::string scene = "Garden";  ///< The map played, one of kMapNames.
  int clients = 1;            ///< 1 plays alone. [Limit: 1..BotMatchSettings::kMaxClients]
  int waves = 10;             ///< Waves before the evacuation. [Limit: >= 1]
  std::string tracePath;      ///< The match trace as JSON lines; empty: none written.
  bool untilEvacuation = true;
  bool untilEnd = false;      ///< Play on to the end of the match: the summary and the menu scene's load.
  double untilSeconds = 0.0;  ///< Game seconds to play when not until the evacuation. [Limit: > 0]
  /// "HOST:PORT" of a running hedgewatch-relay: the clients play over it, finding
  /// their room by matchmaking on the map; empty: an in-process relay (or alone).
  std::string relay;
  double speed = 1.0;         ///< Over a relay: game time over real time. [Limit: > 0]
  /// Client i plays heroes[i]; clients past the list (or all, when it is empty) play the default hero.
  std::vector<std::string> heroes;
  /// A hedgewatch-backend address: the (one) client plays signed in as `account`, its wallet and seed
  /// inventory on that server, its session and unsent writes kept in `dataDir`. Empty: no accounts.
  std::string backend;
  std::string account;         ///< The player's e-mail.
  std::string password;        ///< Read from --password-file, never from the command line.
  bool registerAccount = false;  ///< Register the account first (signing in when it exists already).
  std::string dataDir;         ///< The player's data folder (required with a backend).
};

/// How long a match may run while waiting for the evacuation before it counts as failed.
inline constexpr double kEvacuationTimeLimit = 3600.0;
/// Game seconds past that limit for the zone's arrival time, the departure and the summary.
inline constexpr double kMatchEndAllowance = 120.0;

struct SimReport {
  bool ok = false;             ///< The goal was reached (the evacuation, or the seconds played).
  std::string error;           ///< Why not, when not.
  std::vector<BotClientState> clients;
  bool clientsAgree = false;   ///< Every client sees the same wave, zombie count and zone.
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  double speedUp = 0.0;        ///< Game time over wall time.
  /// Each client's potted plants: plantings it saw, plant deaths, its player's seeds left per kind.
  struct Plants {
    int plantings = 0;
    int plantDeaths = 0;
    std::vector<int> seedsLeft;
  };
  std::vector<Plants> plants;
  /// With a backend: the player's coin balance once the match's coins and seeds are on the server; -1 otherwise.
  int coins = -1;
};

/// The match the command plays: the map `options.scene` with its waves set, a
/// Pipwick for every client, bots at the desktop controls.
BotMatchSettings GardenMatchSettings(const SimOptions& options, std::shared_ptr<TraceSink> trace = nullptr);
/// Plays one match to its goal and reports it.
SimReport RunSimMatch(const SimOptions& options);
/// The report as the command prints it.
std::string FormatSimReport(const SimOptions& options, const SimReport& report);
/// Every client's view at the end of a match agrees on the wave, the zombie count and the zone.
bool ClientsAgree(const std::vector<BotClientState>& clients);

/// The command: parses its flags (argv[0] is "sim") and returns the exit code.
int RunSim(int argc, char** argv);

}  // namespace hw::app
