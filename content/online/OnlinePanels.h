#pragma once
// The menu's online panels (the region and ping line, the player counts and
// matchmaking by map) and the connection watchdog's recovery window.
//
// AddOnlinePanels registers the three panels for "MenuScene" through the
// World's ScenePanels; the menu's builder puts them on its canvas. The
// watchdog and the leaving live for the whole run, so a program adds them once
// at start-up.
#include "net/client/RelayRegions.h"

namespace hw {

class World;
class ReconnectAndJoin;
class DisconectOnQuit;

inline constexpr const char* kRegionLineName = "RegionInfoText";
inline constexpr const char* kOnlineStatsName = "OnlineStatsText";
inline constexpr const char* kMatchmakingName = "Matchmaking";
inline constexpr const char* kMapDropdownName = "MapDropdown";
inline constexpr const char* kFindMatchButtonName = "FindMatchButton";
inline constexpr const char* kCancelMatchButtonName = "CancelMatchButton";
inline constexpr const char* kMatchStatusName = "MatchStatusText";
inline constexpr const char* kRecoveryWindowName = "RecoveryWindow";
inline constexpr const char* kRecoveryRetryName = "RecoveryRetryButton";
inline constexpr const char* kRecoveryExitName = "RecoveryExitButton";

/// Where a client looks for the relay when its config names none: a hedgewatch-relay on this machine.
inline constexpr const char* kDefaultRelayAddress = "127.0.0.1:5055";

/// Everything online play needs in a player's World: the relay of each region
/// (`relays` from the client's config, over the default relay when
/// `defaultRelay`), the menu's online panels and the run's watchdog. With no
/// relay at all the panels show that they are connecting and nothing is sent.
void StartOnlinePlay(World& world, const RelayAddressBook& relays, bool defaultRelay = true);
/// Adds the region line, the player counts and matchmaking to every later "MenuScene".
void AddOnlinePanels(World& world);
/// Creates the run's leaving (a quit leaves the room, a left room leads to the menu); the existing one when there is one.
DisconectOnQuit& AddLeaving(World& world);
/// Creates the run's watchdog with its window (kept across scenes); the existing one when there is one.
ReconnectAndJoin& AddConnectionWatchdog(World& world);

}  // namespace hw
