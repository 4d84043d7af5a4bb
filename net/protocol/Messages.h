#pragma once
// The relay's message set. One struct per message kind; the same struct is used
// in both directions where a message is forwarded (calls, streams,
// instantiation, level loads): the server overwrites `sender` with the actor of
// the connection it came from before it forwards anything.
//
// Client -> server kinds are below 64, server -> client kinds from 64 on.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol/ErrorCode.h"
#include "net/protocol/Value.h"

namespace hw::net {

enum class MessageKind : std::uint8_t {
  // Client -> server.
  Connect = 1,
  Ping = 2,
  JoinLobby = 3,
  LeaveLobby = 4,
  CreateRoom = 5,
  JoinRoom = 6,
  JoinOrCreateRoom = 7,
  JoinRandomRoom = 8,
  LeaveRoom = 9,
  SetRoomProperties = 10,
  SetPlayerProperties = 11,
  SetNickname = 12,
  SetRoomFlags = 13,
  RequestOwnership = 14,
  TransferOwnership = 15,
  Destroy = 16,
  // Both directions (forwarded with the sender stamped).
  Instantiate = 32,
  Rpc = 33,
  ViewStream = 34,
  LoadLevel = 35,
  // Server -> client.
  ConnectResult = 64,
  Pong = 65,
  LobbyJoined = 66,
  LobbyStats = 67,
  RoomList = 68,
  JoinRoomResult = 69,
  LeftRoom = 70,
  PlayerJoined = 71,
  PlayerLeft = 72,
  MasterClientSwitched = 73,
  RoomPropertiesChanged = 74,
  PlayerPropertiesChanged = 75,
  NicknameChanged = 76,
  RoomFlagsChanged = 77,
  OwnershipRequested = 78,
  OwnershipChanged = 79,
  Destroyed = 80,
  OperationRefused = 81,
  Kicked = 82,
};

/// Whom a remote call reaches. The sending client runs All/AllBuffered calls
/// itself at once; the server never echoes a call back to its sender except for AllViaServer.
enum class RpcTarget : std::uint8_t {
  All = 0,             ///< Everyone else now; the sender runs it locally.
  Others = 1,
  MasterClient = 2,    ///< The master only (nothing is sent when the sender is the master).
  AllBuffered = 3,     ///< As All, and kept for later joiners.
  OthersBuffered = 4,  ///< As Others, and kept for later joiners.
  Player = 5,          ///< Only `targetActor`.
  AllViaServer = 6,    ///< Everyone including the sender, in the server's order.
};

/// Actor number 0 stands for the room itself (owner of room objects and scene views).
inline constexpr std::int32_t kRoomActor = 0;

// ---------------------------------------------------------------- shared parts

struct RoomOptions {
  std::uint8_t maxPlayers = 0;        ///< 0: the server's limit. [Limit: <= kMaxPlayersPerRoom]
  bool isVisible = true;              ///< Listed in the lobby and found by join-random.
  bool isOpen = true;                 ///< Joinable.
  Hashtable customProperties;
  std::vector<std::string> lobbyProperties;  ///< Keys of customProperties shown in the room list.
  std::int32_t playerTtlMs = 0;       ///< How long a dropped player may rejoin; 0 never, < 0 as long as the room lives.
  std::int32_t emptyRoomTtlMs = 0;    ///< How long a room without active players is kept. [Limit: >= 0]
  bool cleanupCacheOnLeave = true;    ///< A leaver's objects are destroyed and their buffered calls dropped.
  bool operator==(const RoomOptions&) const = default;
};

struct PlayerInfo {
  std::int32_t actorNumber = 0;
  std::string nickname;
  std::string userId;
  Hashtable properties;
  bool isInactive = false;  ///< Dropped, may still rejoin within the room's player ttl.
  bool operator==(const PlayerInfo&) const = default;
};

struct RoomListEntry {
  std::string name;
  std::uint8_t playerCount = 0;  ///< Active players.
  std::uint8_t maxPlayers = 0;
  bool isOpen = true;
  Hashtable properties;  ///< Lobby-visible properties only.
  bool operator==(const RoomListEntry&) const = default;
};

/// The state a joining client needs before the cached events that follow.
struct RoomSnapshot {
  std::string name;
  RoomOptions options;  ///< customProperties hold the room's current properties.
  std::int32_t masterActor = 0;
  std::string levelName;  ///< The master's last LoadLevel; empty before any.
  std::vector<PlayerInfo> players;  ///< Every player, the joiner and inactive ones included.
  /// Scene views whose owner is no longer the room: (view id, owner actor).
  std::vector<std::pair<std::int32_t, std::int32_t>> sceneViewOwners;
  bool operator==(const RoomSnapshot&) const = default;
};

// ---------------------------------------------------------------- client -> server

struct ConnectMsg {
  std::string appId;
  std::string gameVersion;
  std::string region;    ///< Empty: the server's default region.
  std::string userId;    ///< Empty: the server assigns one.
  std::string token;     ///< Required when the server checks tokens.
  std::string nickname;
  bool operator==(const ConnectMsg&) const = default;
};
struct PingMsg {
  double clientTime = 0.0;  ///< Echoed back in Pong, seconds on the client's own clock.
  bool operator==(const PingMsg&) const = default;
};
struct JoinLobbyMsg { bool operator==(const JoinLobbyMsg&) const = default; };
struct LeaveLobbyMsg { bool operator==(const LeaveLobbyMsg&) const = default; };
struct CreateRoomMsg {
  std::string roomName;  ///< Empty: the server picks a unique name.
  RoomOptions options;
  Hashtable playerProperties;
  bool operator==(const CreateRoomMsg&) const = default;
};
struct JoinRoomMsg {
  std::string roomName;
  bool rejoin = false;  ///< Come back as the inactive actor with this connection's user id.
  Hashtable playerProperties;
  bool operator==(const JoinRoomMsg&) const = default;
};
struct JoinOrCreateRoomMsg {
  std::string roomName;
  RoomOptions options;  ///< Used only when the room is created.
  Hashtable playerProperties;
  bool operator==(const JoinOrCreateRoomMsg&) const = default;
};
struct JoinRandomRoomMsg {
  Hashtable expectedProperties;   ///< Every key must match the room's custom property.
  std::uint8_t expectedMaxPlayers = 0;  ///< 0: any size.
  Hashtable playerProperties;
  bool operator==(const JoinRandomRoomMsg&) const = default;
};
struct LeaveRoomMsg {
  bool becomeInactive = false;  ///< Keep the seat for a rejoin within the player ttl.
  bool operator==(const LeaveRoomMsg&) const = default;
};
struct SetRoomPropertiesMsg {
  Hashtable properties;
  Hashtable expected;  ///< Applied only when these match (empty: always).
  /// From the master only: the keys written here are the master's for the
  /// room's life; the relay refuses a write of them from anyone else.
  bool masterOnly = false;
  bool operator==(const SetRoomPropertiesMsg&) const = default;
};
struct SetPlayerPropertiesMsg {
  std::int32_t actorNumber = 0;  ///< Whose properties; a client may set only its own, the master anyone's.
  Hashtable properties;
  Hashtable expected;
  /// From the master only: these keys of that player are the master's from now on, the player's own writes refused.
  bool masterOnly = false;
  bool operator==(const SetPlayerPropertiesMsg&) const = default;
};
struct SetNicknameMsg {
  std::string nickname;
  bool operator==(const SetNicknameMsg&) const = default;
};
/// Master only. An absent field stays as it is.
struct SetRoomFlagsMsg {
  std::optional<bool> isOpen;
  std::optional<bool> isVisible;
  bool operator==(const SetRoomFlagsMsg&) const = default;
};
struct RequestOwnershipMsg {
  std::int32_t viewId = 0;
  bool operator==(const RequestOwnershipMsg&) const = default;
};
/// By the current owner (or the master); `newOwner` 0 gives the view to the room.
struct TransferOwnershipMsg {
  std::int32_t viewId = 0;
  std::int32_t newOwner = 0;
  bool operator==(const TransferOwnershipMsg&) const = default;
};
struct DestroyMsg {
  std::int32_t viewId = 0;  ///< The object's root view (or a scene view); child views go with it.
  bool operator==(const DestroyMsg&) const = default;
};

// ---------------------------------------------------------------- forwarded

struct InstantiateMsg {
  std::int32_t sender = 0;    ///< Stamped by the server.
  std::int32_t owner = 0;     ///< Stamped by the server: the sender, or 0 for a room object.
  std::string templateName;
  std::vector<std::int32_t> viewIds;  ///< Root view first. [Limit: 1..kMaxViewsPerObject]
  Vector3 position;
  Quaternion rotation;
  std::uint8_t group = 0;
  std::vector<Value> data;  ///< Instantiation data. [Limit: <= kMaxCallArguments]
  bool roomObject = false;  ///< Owned by the room: controlled by the master, survives its creator.
  bool operator==(const InstantiateMsg&) const = default;
};
struct RpcMsg {
  std::int32_t sender = 0;  ///< Stamped by the server.
  std::int32_t viewId = 0;
  std::string method;
  RpcTarget target = RpcTarget::All;
  std::int32_t targetActor = 0;  ///< For RpcTarget::Player.
  std::vector<Value> args;       ///< [Limit: <= kMaxCallArguments]
  bool operator==(const RpcMsg&) const = default;
};
struct ViewStreamEntry {
  std::int32_t viewId = 0;
  ByteArray data;  ///< The observed components' stream as the view wrote it.
  bool operator==(const ViewStreamEntry&) const = default;
};
/// Sent unreliable and sequenced: a newer one makes the older ones moot.
struct ViewStreamMsg {
  std::int32_t sender = 0;  ///< Stamped by the server.
  std::vector<ViewStreamEntry> entries;
  bool operator==(const ViewStreamMsg&) const = default;
};
/// Master only; kept as room state so later joiners load the same level.
struct LoadLevelMsg {
  std::int32_t sender = 0;  ///< Stamped by the server.
  std::string levelName;
  bool operator==(const LoadLevelMsg&) const = default;
};

// ---------------------------------------------------------------- server -> client

struct ConnectResultMsg {
  ErrorCode code = ErrorCode::Ok;
  std::string message;
  std::string userId;  ///< As given, or as assigned.
  std::string region;  ///< The region the connection is served in.
  double serverTime = 0.0;
  bool operator==(const ConnectResultMsg&) const = default;
};
struct PongMsg {
  double clientTime = 0.0;
  double serverTime = 0.0;
  bool operator==(const PongMsg&) const = default;
};
struct LobbyJoinedMsg { bool operator==(const LobbyJoinedMsg&) const = default; };
struct LobbyStatsMsg {
  std::int32_t playersOnline = 0;   ///< Connected to this application and version in this region.
  std::int32_t playersInRooms = 0;
  std::int32_t rooms = 0;
  bool operator==(const LobbyStatsMsg&) const = default;
};
/// The whole list of visible rooms, in one or several parts.
struct RoomListMsg {
  bool first = true;  ///< Starts a new list.
  bool last = true;   ///< The list is complete.
  std::vector<RoomListEntry> rooms;
  bool operator==(const RoomListMsg&) const = default;
};
/// Answers CreateRoom, JoinRoom, JoinOrCreateRoom and JoinRandomRoom.
struct JoinRoomResultMsg {
  MessageKind request = MessageKind::JoinRoom;
  ErrorCode code = ErrorCode::Ok;
  std::string message;
  bool created = false;   ///< This client created the room.
  bool rejoined = false;
  std::int32_t localActor = 0;
  RoomSnapshot room;      ///< Empty on failure.
  bool operator==(const JoinRoomResultMsg&) const = default;
};
struct LeftRoomMsg { bool operator==(const LeftRoomMsg&) const = default; };
struct PlayerJoinedMsg {
  PlayerInfo player;
  bool rejoined = false;
  bool operator==(const PlayerJoinedMsg&) const = default;
};
struct PlayerLeftMsg {
  std::int32_t actorNumber = 0;
  bool becameInactive = false;  ///< May come back within the player ttl.
  bool operator==(const PlayerLeftMsg&) const = default;
};
struct MasterClientSwitchedMsg {
  std::int32_t newMaster = 0;
  std::int32_t previousMaster = 0;
  bool operator==(const MasterClientSwitchedMsg&) const = default;
};
struct RoomPropertiesChangedMsg {
  std::int32_t sender = 0;
  Hashtable properties;  ///< Only the changed keys; null means removed.
  bool operator==(const RoomPropertiesChangedMsg&) const = default;
};
struct PlayerPropertiesChangedMsg {
  std::int32_t sender = 0;
  std::int32_t actorNumber = 0;
  Hashtable properties;
  bool operator==(const PlayerPropertiesChangedMsg&) const = default;
};
struct NicknameChangedMsg {
  std::int32_t actorNumber = 0;
  std::string nickname;
  bool operator==(const NicknameChangedMsg&) const = default;
};
struct RoomFlagsChangedMsg {
  bool isOpen = true;
  bool isVisible = true;
  bool operator==(const RoomFlagsChangedMsg&) const = default;
};
/// Told to the view's current owner (the master for room-owned views).
struct OwnershipRequestedMsg {
  std::int32_t viewId = 0;
  std::int32_t requester = 0;
  std::int32_t currentOwner = 0;
  bool operator==(const OwnershipRequestedMsg&) const = default;
};
struct OwnershipChangedMsg {
  std::int32_t viewId = 0;
  std::int32_t newOwner = 0;
  std::int32_t previousOwner = 0;
  bool operator==(const OwnershipChangedMsg&) const = default;
};
/// Told to everyone, the destroyer included.
struct DestroyedMsg {
  std::int32_t viewId = 0;
  std::int32_t sender = 0;  ///< 0 when the room removed it (its owner left).
  bool operator==(const DestroyedMsg&) const = default;
};
/// An operation had no effect. Sent back to the sender only.
struct OperationRefusedMsg {
  MessageKind request = MessageKind::Rpc;
  ErrorCode code = ErrorCode::NotAllowed;
  std::string message;
  bool operator==(const OperationRefusedMsg&) const = default;
};
/// The server is about to close this connection.
struct KickedMsg {
  ErrorCode code = ErrorCode::Kicked;
  std::string message;
  bool operator==(const KickedMsg&) const = default;
};

using Message = std::variant<
    ConnectMsg, PingMsg, JoinLobbyMsg, LeaveLobbyMsg, CreateRoomMsg, JoinRoomMsg, JoinOrCreateRoomMsg,
    JoinRandomRoomMsg, LeaveRoomMsg, SetRoomPropertiesMsg, SetPlayerPropertiesMsg, SetNicknameMsg,
    SetRoomFlagsMsg, RequestOwnershipMsg, TransferOwnershipMsg, DestroyMsg, InstantiateMsg, RpcMsg,
    ViewStreamMsg, LoadLevelMsg, ConnectResultMsg, PongMsg, LobbyJoinedMsg, LobbyStatsMsg, RoomListMsg,
    JoinRoomResultMsg, LeftRoomMsg, PlayerJoinedMsg, PlayerLeftMsg, MasterClientSwitchedMsg,
    RoomPropertiesChangedMsg, PlayerPropertiesChangedMsg, NicknameChangedMsg, RoomFlagsChangedMsg,
    OwnershipRequestedMsg, OwnershipChangedMsg, DestroyedMsg, OperationRefusedMsg, KickedMsg>;

MessageKind KindOf(const Message& m);
std::string_view MessageKindName(MessageKind kind);

}  // namespace hw::net
