#pragma once
// Internals of RoomServer, shared by its source files: RoomServer.cpp
// (connections, dispatch, sending, timers), RoomJoining.cpp (handshake,
// joining and leaving) and RoomOperations.cpp (everything done inside a room).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "net/protocol/MessageCodec.h"
#include "net/room/Room.h"
#include "net/room/RoomMatchIndex.h"
#include "net/room/RoomServer.h"
#include "net/room/TokenBucket.h"

namespace hw::net {

/// Rooms, lobby and counts of one application, game version and region.
/// Freed once it has no rooms and nobody connected to it.
struct Partition {
  std::string appId, gameVersion, region;
  const ApplicationSettings* application = nullptr;
  std::map<std::string, std::unique_ptr<Room>> rooms;
  std::map<std::uint64_t, Room*> roomsByAge;  ///< Oldest first, as the lobby lists them.
  RoomMatchIndex joinable;
  std::set<ConnectionId> lobbyMembers;
  int playersOnline = 0;
  int playersInRooms = 0;
  std::uint64_t nextRoomNumber = 1;
  bool lobbyDirty = true;
  double nextLobbyPushAt = -1e9;  ///< Held back by the room-list byte budget.
  bool unused() const { return rooms.empty() && playersOnline == 0 && lobbyMembers.empty(); }
};

using PartitionKey = std::tuple<std::string, std::string, std::string>;

struct ClientConnection {
  ConnectionId id = 0;
  std::string peer;
  double connectedAt = 0.0;
  bool authenticated = false;
  std::string userId;
  std::string nickname;
  Partition* partition = nullptr;
  Room* room = nullptr;
  std::int32_t actor = 0;
  bool inLobby = false;
  TokenBucket bucket;
  StrikeCounter strikes;
  StrikeCounter refusals;
  LogQuota logQuota;
  double lastHeardAt = 0.0;
  double lastLobbyListAt = -1e9;
};

struct RoomServer::Impl {
  Impl(RoomServerConfig config, ServerLink& link, Clock& clock);

  RoomServerConfig config;
  ServerLink& link;
  Clock& clock;
  Log log;
  RoomServerStats stats;
  std::map<ConnectionId, ClientConnection> connections;
  std::map<PartitionKey, std::unique_ptr<Partition>> partitions;
  /// Rooms with a timer running (empty, or with inactive players): the only ones the timers visit.
  std::map<Room*, Partition*> timedRooms;
  std::set<Partition*> dirtyLobbies;
  std::size_t cachedBytes = 0;   ///< Cached calls and instantiations of every room.
  double nextConnectionCheckAt = 0.0;
  std::uint64_t nextRoomOrder = 1;
  std::vector<std::uint8_t> scratch;  ///< Reused encode buffer.

  double now() const { return clock.RealtimeSeconds(); }
  int roomCount() const;

  // ---- Sending (RoomServer.cpp) ----
  void Send(ConnectionId to, const Message& m, Delivery d = Delivery::Reliable);
  void SendBytes(ConnectionId to, std::span<const std::uint8_t> bytes, Delivery d = Delivery::Reliable);
  void SendToMany(const std::vector<ConnectionId>& to, std::span<const std::uint8_t> bytes,
                  Delivery d = Delivery::Reliable);
  /// To every active player of `room` but `exceptActor` (-1: all).
  void Broadcast(Room& room, const Message& m, std::int32_t exceptActor = -1, Delivery d = Delivery::Reliable);
  void Refuse(ClientConnection& c, MessageKind request, ErrorCode code, const std::string& why);
  /// A line about what a client did wrong, within its log quota (outside text is escaped by the log).
  void LogAbuse(ClientConnection& c, LogLevel level, const std::string& line);
  /// Tells the client why, closes it and handles it as vanished.
  void Kick(ClientConnection& c, ErrorCode code, const std::string& why);
  void Dispatch(ClientConnection& c, Message& m, Delivery d);
  /// Counts a dropped message; too many in the window disconnect.
  void Strike(ClientConnection& c, ErrorCode code, const std::string& why);

  // ---- Handshake, joining and leaving (RoomJoining.cpp) ----
  void OnConnect(ClientConnection& c, ConnectMsg& m);
  void OnCreateRoom(ClientConnection& c, CreateRoomMsg& m);
  void OnJoinRoom(ClientConnection& c, JoinRoomMsg& m);
  /// Joins (or rejoins) the named room; results carry `request`.
  void JoinByName(ClientConnection& c, JoinRoomMsg& m, MessageKind request);
  void OnJoinOrCreateRoom(ClientConnection& c, JoinOrCreateRoomMsg& m);
  void OnJoinRandomRoom(ClientConnection& c, JoinRandomRoomMsg& m);
  void OnLeaveRoom(ClientConnection& c, const LeaveRoomMsg& m);
  void OnJoinLobby(ClientConnection& c);
  void OnLeaveLobby(ClientConnection& c);
  /// Leaves the room as a vanished client does: inactive when the room keeps seats.
  void DropFromRoom(ClientConnection& c);
  void ForgetConnection(ClientConnection& c);
  /// Empty when the options can be used; otherwise why not.
  std::string CheckRoomOptions(RoomOptions& options) const;
  std::string CheckPlayerProperties(const Hashtable& properties) const;
  Room* CreateRoom(ClientConnection& c, std::string name, RoomOptions options, MessageKind request,
                   Hashtable playerProperties);
  void SeatPlayer(ClientConnection& c, Room& room, MessageKind request, bool created, Hashtable playerProperties);
  void Rejoin(ClientConnection& c, Room& room, RoomPlayer& player, MessageKind request);
  /// Seats the connection in `room` as `seat`: join result, cache replay, the others told.
  void EnterRoom(ClientConnection& c, Room& room, RoomPlayer& seat, MessageKind request, bool created, bool rejoined);
  void FailJoin(ClientConnection& c, MessageKind request, ErrorCode code, const std::string& why);
  void SendJoinResult(ClientConnection& c, Room& room, MessageKind request, bool created, bool rejoined);
  void ReplayCache(ClientConnection& c, Room& room);
  /// The player leaves for good: its objects and calls handled per the room's options.
  void RemovePlayerForGood(Room& room, std::int32_t actor);
  void MakeInactive(Room& room, RoomPlayer& player);
  void HandOverMasterIfNeeded(Room& room, std::int32_t leaver);
  void RemoveRoom(Partition& p, const std::string& name);
  void FreePartitionIfUnused(Partition* p);
  /// Re-files the room for random joins and the lobby after a change of seats, flags or properties.
  void RoomChanged(Partition* p, Room& room);
  void WatchTimers(Partition* p, Room& room) { timedRooms.emplace(&room, p); }
  /// Caps client-chosen timers at the server's limits; logs what was cut.
  void CapTimers(ClientConnection& c, RoomOptions& options);
  /// Room and server cache budgets; empty when an entry costing `cost` (EventCache::CostOf) may be cached.
  std::string CacheRoomFor(const Room& room, std::size_t cost) const;

  // ---- In-room operations (RoomOperations.cpp) ----
  void OnSetRoomProperties(ClientConnection& c, SetRoomPropertiesMsg& m);
  void OnSetPlayerProperties(ClientConnection& c, SetPlayerPropertiesMsg& m);
  void OnSetNickname(ClientConnection& c, SetNicknameMsg& m);
  void OnSetRoomFlags(ClientConnection& c, const SetRoomFlagsMsg& m);
  void OnInstantiate(ClientConnection& c, InstantiateMsg& m);
  void OnDestroy(ClientConnection& c, const DestroyMsg& m);
  void OnRequestOwnership(ClientConnection& c, const RequestOwnershipMsg& m);
  void OnTransferOwnership(ClientConnection& c, const TransferOwnershipMsg& m);
  void OnRpc(ClientConnection& c, RpcMsg& m);
  /// Forwarded with the delivery it came with: a view sent reliably must stay reliable to its copies.
  void OnViewStream(ClientConnection& c, ViewStreamMsg& m, Delivery delivery);
  void OnLoadLevel(ClientConnection& c, LoadLevelMsg& m);
  /// Removes an object and tells every active player but `exceptActor`.
  void DestroyObject(Room& room, std::int32_t rootViewId, std::int32_t sender, std::int32_t exceptActor);
  bool InRoom(ClientConnection& c, MessageKind request);
  /// The sender's room when it is in one and `viewId` is known there; otherwise refuses and gives null.
  Room* RoomWithView(ClientConnection& c, MessageKind request, std::int32_t viewId);

  // ---- Timers and lobby (RoomServer.cpp) ----
  /// Connections that did not sign in in time, and signed-in ones gone silent.
  void ExpireConnections();
  void ExpirePlayersAndRooms();
  void PushLobbies();
  /// Returns the bytes sent (to all of `to` together).
  std::size_t PushLobbyTo(Partition& p, const std::vector<ConnectionId>& to);
  void MarkLobbyDirty(Partition* p) {
    if (!p) return;
    p->lobbyDirty = true;
    dirtyLobbies.insert(p);
  }

};

}  // namespace hw::net
