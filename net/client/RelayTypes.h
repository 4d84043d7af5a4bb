#pragma once
// Plain settings and results of the relay client: what a connection, a room
// creation or a lobby listing carries.
#include <cstdint>
#include <string>
#include <vector>

#include "net/client/NetValue.h"
#include "net/protocol/Messages.h"

namespace hw {

/// Who receives a remote call: All, Others, MasterClient, AllBuffered,
/// OthersBuffered (buffered calls are replayed, in order, to later joiners).
/// The sender runs calls that include it at once.
using RpcTarget = net::RpcTarget;

/// Why a connection ended, as reported to OnDisconnected.
enum class DisconnectCause {
  None,
  DisconnectByClientLogic,  ///< This client asked for it.
  DisconnectByServerLogic,  ///< The relay closed the connection (for example a flood or a bad message).
  ServerTimeout,            ///< Nothing came from the relay for too long.
  ExceptionOnConnect,       ///< The relay could not be reached.
  InvalidAuthentication,    ///< Unknown application id or refused user id / token.
  InvalidRegion,            ///< The relay does not serve the asked region.
  MaxCcuReached,
};

const char* ToString(DisconnectCause cause);

/// Where and as what the client connects.
struct AppSettings {
  std::string AppIdRealtime;  ///< The relay's application id.
  std::string FixedRegion;    ///< Empty: the relay's own choice.
  std::string AppVersion;     ///< Only clients with the same version meet.
};

/// Who the client is. The user id identifies the player across reconnects; the
/// token is a credential and is never logged.
struct AuthenticationValues {
  std::string UserId;
  std::string Token;
};

/// Room options at creation. Times in milliseconds.
struct RoomOptions {
  int MaxPlayers = 0;        ///< [Limit: 0..255] 0 = no limit.
  bool IsVisible = true;     ///< Listed in the lobby and found by random joins.
  bool IsOpen = true;        ///< Accepts new players.
  int PlayerTtl = 0;         ///< [Limit: >= -1] how long a leaver's slot waits for a rejoin; -1 = forever.
  int EmptyRoomTtl = 0;      ///< [Limit: >= 0] how long the room outlives its last player.
  bool CleanupCacheOnLeave = true;  ///< A leaver's objects and buffered calls go with it.
  Properties CustomRoomProperties;
  std::vector<std::string> CustomRoomPropertiesForLobby;
};

/// One room as the lobby lists it.
struct RoomInfo {
  std::string Name;
  int PlayerCount = 0;
  int MaxPlayers = 0;
  bool IsOpen = true;
  bool IsVisible = true;
  bool RemovedFromList = false;  ///< The room is gone (in an update of the list).
  Properties CustomProperties;   ///< The lobby-visible ones.
};

/// Counts of one lobby.
struct TypedLobbyInfo {
  std::string Name;  ///< Empty for the default lobby.
  int PlayerCount = 0;
  int RoomCount = 0;
};

}  // namespace hw
