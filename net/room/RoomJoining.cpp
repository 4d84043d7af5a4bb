// Handshake, lobby, joining and leaving rooms.
#include <algorithm>

#include "net/protocol/RelayToken.h"
#include "net/protocol/ViewIds.h"
#include "net/room/RoomServerImpl.h"

namespace hw::net {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// An exact id wins wherever it stands in the list; "*" is only the fallback, and null means
// neither was there. The pointer goes into `config` and the partition keeps it, so the application
// list must stay put while partitions live.
const ApplicationSettings* FindApplication(const RoomServerConfig& config, const std::string& appId) {
  const ApplicationSettings* wildcard = nullptr;
  for (const auto& a : config.applications) {
    if (a.appId == appId) return &a;
    if (a.appId == "*") wildcard = &a;
  }
  return wildcard;
}

}  // namespace

// ------------------------------------------------------------------ handshake

void RoomServer::Impl::OnConnect(ClientConnection& c, ConnectMsg& m) {
  // Sends the reason before closing, then forgets the connection, which erases `c` from
  // `connections`. Each use below returns at once, because `c` must not be touched afterwards.
  auto refuse = [&](ErrorCode code, const std::string& why) {
    ++stats.kicked;
    LogAbuse(c, LogLevel::Warning, "refused connect from " + c.peer + " (user \"" + m.userId + "\"): " + why);
    Send(c.id, ConnectResultMsg{code, why, m.userId, {}, now()});
    link.Close(c.id, why);
    ForgetConnection(c);
  };
  // Stops here because the lines below would count the player online a second time and could move
  // it to another partition.
  if (c.authenticated) {
    Refuse(c, MessageKind::Connect, ErrorCode::NotAllowed, "already connected");
    return;
  }
  const ApplicationSettings* app = FindApplication(config, m.appId);
  if (!app) return refuse(ErrorCode::InvalidApplication, "application id \"" + m.appId + "\" is not served here");
  if (!app->gameVersions.empty() && !Contains(app->gameVersions, m.gameVersion)) {
    return refuse(ErrorCode::GameVersionRefused, "game version \"" + m.gameVersion + "\" is not accepted");
  }
  // A blank region means the first one configured, so `config.regions` must not be empty.
  const std::string region = m.region.empty() ? config.regions.front() : m.region;
  if (!Contains(config.regions, region)) return refuse(ErrorCode::UnknownRegion, "region \"" + region + "\" is not served here");
  if (!config.tokenSecret.empty()) {
    const std::int64_t nowSeconds = clock.UnixMillis() / 1000;
    // The token is checked against the user id, so a blank id is refused without verifying
    // anything.
    const ErrorCode check = m.userId.empty() ? ErrorCode::InvalidAuthentication
                                             : VerifyRelayToken(config.tokenSecret, m.userId, m.token, nowSeconds);
    if (check == ErrorCode::AuthenticationExpired) return refuse(check, "the relay token has expired");
    if (check != ErrorCode::Ok) return refuse(check, "a valid relay token for this user id is required");
  }

  c.authenticated = true;
  // Connection 17 without a user id becomes "guest-17".
  c.userId = m.userId.empty() ? "guest-" + std::to_string(c.id) : m.userId;
  c.nickname = m.nickname;
  // Keyed by the id the client sent, not by the setting that matched, so two ids served by "*" get
  // separate partitions with the same settings. The lookup inserts an empty slot for a new key,
  // which is filled in below.
  auto& slot = partitions[{m.appId, m.gameVersion, region}];
  if (!slot) {
    slot = std::make_unique<Partition>();
    slot->appId = m.appId;
    slot->gameVersion = m.gameVersion;
    slot->region = region;
    slot->application = app;
  }
  c.partition = slot.get();
  // Undone in ForgetConnection, which skips this for a connection that never got a partition.
  ++c.partition->playersOnline;
  MarkLobbyDirty(c.partition);
  log.Info("connected " + c.peer + " as " + c.userId + " (" + m.appId + " " + m.gameVersion + ", " + region + ")");
  Send(c.id, ConnectResultMsg{ErrorCode::Ok, {}, c.userId, region, now()});
}

// The room is left first, because DropFromRoom still counts on the partition. The partition may
// then be freed and `c` is erased, so the caller must use neither after this returns.
void RoomServer::Impl::ForgetConnection(ClientConnection& c) {
  DropFromRoom(c);
  if (c.partition) {
    c.partition->lobbyMembers.erase(c.id);
    --c.partition->playersOnline;
    MarkLobbyDirty(c.partition);
    FreePartitionIfUnused(c.partition);
  }
  link.Forgotten(c.id);
  connections.erase(c.id);
}

void RoomServer::Impl::FreePartitionIfUnused(Partition* p) {
  if (!p || !p->unused()) return;
  // dirtyLobbies holds the plain pointer, so the mark must go before the partition is destroyed.
  dirtyLobbies.erase(p);
  partitions.erase(PartitionKey{p->appId, p->gameVersion, p->region});
}

// ------------------------------------------------------------------ lobby

void RoomServer::Impl::OnJoinLobby(ClientConnection& c) {
  if (c.room) {
    Refuse(c, MessageKind::JoinLobby, ErrorCode::AlreadyInRoom, "leave the room first");
    return;
  }
  c.inLobby = true;
  c.partition->lobbyMembers.insert(c.id);
  Send(c.id, LobbyJoinedMsg{});
  // Joining again and again must not buy a whole room list each time: within the
  // update interval the next regular push brings it.
  if (now() - c.lastLobbyListAt >= config.lobbyUpdateInterval) {
    // With an interval of 5 and the last list at 100, a join at 103 waits and one at 105 gets its
    // list at once.
    c.lastLobbyListAt = now();
    PushLobbyTo(*c.partition, {c.id});
  } else {
    MarkLobbyDirty(c.partition);
  }
}

// EnterRoom also runs this for players who were never in the lobby; erasing a missing id does
// nothing.
void RoomServer::Impl::OnLeaveLobby(ClientConnection& c) {
  c.inLobby = false;
  c.partition->lobbyMembers.erase(c.id);
}

// ------------------------------------------------------------------ joining

void RoomServer::Impl::FailJoin(ClientConnection& c, MessageKind request, ErrorCode code, const std::string& why) {
  LogAbuse(c, LogLevel::Info, c.userId + ": " + std::string(MessageKindName(request)) + " failed: " + why);
  JoinRoomResultMsg result;
  // Echoes the kind of request, so join-or-create and random joins are answered as themselves
  // although they share code with plain joins.
  result.request = request;
  result.code = code;
  result.message = why;
  Send(c.id, result);
}

// Returns the problem, or an empty string when the options can be used. It also rewrites `o` to
// fit the server's limits, so the room must be built from `o` as it is afterwards.
std::string RoomServer::Impl::CheckRoomOptions(RoomOptions& o) const {
  const int limit = config.limits.maxPlayersPerRoom;
  if (o.maxPlayers == 0) o.maxPlayers = static_cast<std::uint8_t>(limit);
  if (o.maxPlayers > limit) return "max players " + std::to_string(o.maxPlayers) + " is above the server's " + std::to_string(limit);
  // Unlike the player time-to-live below, a negative value is refused here and not read as
  // "forever".
  if (o.emptyRoomTtlMs < 0) return "empty-room time-to-live must not be negative";
  const auto& l = config.limits;
  o.emptyRoomTtlMs = std::min(o.emptyRoomTtlMs, l.maxEmptyRoomTtlMs);
  // A negative ttl asks for "forever"; the server keeps a seat no longer than its cap.
  if (o.playerTtlMs < 0 || o.playerTtlMs > l.maxPlayerTtlMs) o.playerTtlMs = l.maxPlayerTtlMs;
  // Measured before the nulls are dropped, so they count towards the size.
  if (EncodedSize(o.customProperties) > kMaxPropertiesBytes) return "room properties are too large";
  // A null in a creation table would mean "remove"; there is nothing to remove yet.
  std::erase_if(o.customProperties, [](const auto& e) { return e.second.isNull(); });
  return {};
}

std::string RoomServer::Impl::CheckPlayerProperties(const Hashtable& properties) const {
  return EncodedSize(properties) > kMaxPropertiesBytes ? "player properties are too large" : std::string();
}

// Makes its checks before the room is registered, so a refused request leaves nothing half made.
// Null means FailJoin has already answered the client.
Room* RoomServer::Impl::CreateRoom(ClientConnection& c, std::string name, RoomOptions options, MessageKind request,
                                   Hashtable playerProperties) {
  Partition& p = *c.partition;
  if (roomCount() >= config.limits.maxRooms) {
    FailJoin(c, request, ErrorCode::MaxRoomsReached,
             "the server has no room for another room (" + std::to_string(config.limits.maxRooms) + ")");
    return nullptr;
  }
  if (static_cast<int>(p.rooms.size()) >= config.limits.maxRoomsPerApplication) {
    FailJoin(c, request, ErrorCode::MaxRoomsReached,
             "application " + p.appId + " " + p.gameVersion + " has its most rooms (" +
                 std::to_string(config.limits.maxRoomsPerApplication) + ")");
    return nullptr;
  }
  // CheckRoomOptions changes `options`; this copy lets the log line below tell what was cut.
  const RoomOptions asked = options;
  if (std::string problem = CheckRoomOptions(options); !problem.empty()) {
    FailJoin(c, request, ErrorCode::InvalidRoomOptions, problem);
    return nullptr;
  }
  if (std::string problem = CheckPlayerProperties(playerProperties); !problem.empty()) {
    FailJoin(c, request, ErrorCode::PropertiesTooLarge, problem);
    return nullptr;
  }
  // A throwaway room, there only to run LobbyProperties on the checked options. It gets no shared
  // byte count, so it leaves `cachedBytes` alone.
  Room probe("", options, 0, 0);
  if (EncodedSize(probe.LobbyProperties()) > kMaxLobbyPropertiesBytes) {
    FailJoin(c, request, ErrorCode::PropertiesTooLarge, "lobby-visible properties are too large");
    return nullptr;
  }
  if (name.empty()) {
    // Players may have picked such a name themselves: with "room-7" taken, 7 is passed over and
    // "room-8" is tried next.
    do name = "room-" + std::to_string(p.nextRoomNumber++);
    while (p.rooms.count(name));
  } else if (p.rooms.count(name)) {
    FailJoin(c, request, ErrorCode::GameIdAlreadyExists, "a room named \"" + name + "\" exists");
    return nullptr;
  }
  auto room = std::make_unique<Room>(name, std::move(options), nextRoomOrder++, now(), &cachedBytes);
  Room* r = room.get();
  p.rooms.emplace(name, std::move(room));
  // This index holds a plain pointer to the room owned by `rooms`; RemoveRoom erases it before the
  // room goes.
  p.roomsByAge.emplace(r->creationOrder(), r);
  WatchTimers(&p, *r);
  log.Info(c.userId + " created room " + name);
  if (asked.emptyRoomTtlMs != r->options().emptyRoomTtlMs || asked.playerTtlMs != r->options().playerTtlMs) {
    log.Info("room " + name + ": time-to-live asked (empty room " + std::to_string(asked.emptyRoomTtlMs) +
             " ms, player " + std::to_string(asked.playerTtlMs) + " ms) cut to the server's " +
             std::to_string(r->options().emptyRoomTtlMs) + " ms and " + std::to_string(r->options().playerTtlMs) + " ms");
  }
  SeatPlayer(c, *r, request, true, std::move(playerProperties));
  return r;
}

void RoomServer::Impl::OnCreateRoom(ClientConnection& c, CreateRoomMsg& m) {
  if (c.room) return FailJoin(c, MessageKind::CreateRoom, ErrorCode::AlreadyInRoom, "already in a room");
  CreateRoom(c, m.roomName, std::move(m.options), MessageKind::CreateRoom, std::move(m.playerProperties));
}

void RoomServer::Impl::OnJoinRoom(ClientConnection& c, JoinRoomMsg& m) { JoinByName(c, m, MessageKind::JoinRoom); }

// Serves both join and join-or-create; `request` says which one to answer. A rejoin skips the
// open, full and property checks, since its seat already exists and keeps its properties.
void RoomServer::Impl::JoinByName(ClientConnection& c, JoinRoomMsg& m, MessageKind request) {
  if (c.room) return FailJoin(c, request, ErrorCode::AlreadyInRoom, "already in a room");
  auto it = c.partition->rooms.find(m.roomName);
  if (it == c.partition->rooms.end()) {
    return FailJoin(c, request, ErrorCode::GameDoesNotExist, "no room named \"" + m.roomName + "\"");
  }
  Room& room = *it->second;
  RoomPlayer* seat = room.FindByUser(c.userId);
  if (m.rejoin) {
    // With a player time-to-live of 0 no seat is kept for a return, so a rejoin is refused even
    // while the old connection is still seated.
    if (!seat || room.options().playerTtlMs == 0) {
      return FailJoin(c, request, ErrorCode::JoinFailedWithRejoinerNotFound,
                      "no seat to come back to in \"" + m.roomName + "\"");
    }
    return Rejoin(c, room, *seat, request);
  }
  // Told before "closed" or "full", because a rejoin works in both cases.
  if (seat && seat->inactive) {
    return FailJoin(c, request, ErrorCode::JoinFailedFoundInactiveJoiner,
                    "this user id has a seat in \"" + m.roomName + "\"; rejoin to take it");
  }
  if (!room.options().isOpen) return FailJoin(c, request, ErrorCode::GameClosed, "room \"" + m.roomName + "\" is closed");
  if (room.isFull()) return FailJoin(c, request, ErrorCode::GameFull, "room \"" + m.roomName + "\" is full");
  if (std::string problem = CheckPlayerProperties(m.playerProperties); !problem.empty()) {
    return FailJoin(c, request, ErrorCode::PropertiesTooLarge, problem);
  }
  SeatPlayer(c, room, request, false, std::move(m.playerProperties));
}

void RoomServer::Impl::OnJoinOrCreateRoom(ClientConnection& c, JoinOrCreateRoomMsg& m) {
  const MessageKind request = MessageKind::JoinOrCreateRoom;
  if (c.room) return FailJoin(c, request, ErrorCode::AlreadyInRoom, "already in a room");
  // CreateRoom would make up a name for an empty one, so such a request could never join an
  // existing room.
  if (m.roomName.empty()) return FailJoin(c, request, ErrorCode::InvalidRoomOptions, "join-or-create needs a room name");
  if (!c.partition->rooms.count(m.roomName)) {
    CreateRoom(c, m.roomName, std::move(m.options), request, std::move(m.playerProperties));
    return;
  }
  // Not a rejoin, so a user with an inactive seat here is told to rejoin, as with a plain join.
  JoinRoomMsg join{m.roomName, false, std::move(m.playerProperties)};
  JoinByName(c, join, request);
}

void RoomServer::Impl::OnJoinRandomRoom(ClientConnection& c, JoinRandomRoomMsg& m) {
  const MessageKind request = MessageKind::JoinRandomRoom;
  if (c.room) return FailJoin(c, request, ErrorCode::AlreadyInRoom, "already in a room");
  // Checked here because SeatPlayer takes the properties as they are.
  if (std::string problem = CheckPlayerProperties(m.playerProperties); !problem.empty()) {
    return FailJoin(c, request, ErrorCode::PropertiesTooLarge, problem);
  }
  // The callback narrows the candidates: 0 for the expected size accepts any room, and a room
  // where this user already has a seat, active or not, is passed over.
  Room* found = c.partition->joinable.Find(
      m.expectedProperties, static_cast<std::size_t>(config.limits.randomJoinCandidates), [&](Room& room) {
        if (m.expectedMaxPlayers != 0 && room.options().maxPlayers != m.expectedMaxPlayers) return false;
        return room.FindByUser(c.userId) == nullptr;
      });
  if (!found) return FailJoin(c, request, ErrorCode::NoRandomMatchFound, "no open room matches");
  SeatPlayer(c, *found, request, false, std::move(m.playerProperties));
}

// Callers have already checked options, space and properties; the one failure left is a room
// without a free actor number.
void RoomServer::Impl::SeatPlayer(ClientConnection& c, Room& room, MessageKind request, bool created,
                                  Hashtable playerProperties) {
  RoomPlayer* player = room.AddPlayer(c.id, c.userId, c.nickname, std::move(playerProperties));
  if (!player) return FailJoin(c, request, ErrorCode::GameFull, "room \"" + room.name() + "\" has used every actor number");
  EnterRoom(c, room, *player, request, created, false);
}

void RoomServer::Impl::Rejoin(ClientConnection& c, Room& room, RoomPlayer& player, MessageKind request) {
  // Copied before the kick, which can change or remove the seat behind `player`. The seat is
  // looked up again by number afterwards.
  const std::int32_t actor = player.actor;
  if (!player.inactive) {
    // The old connection is still seated (its loss has not been noticed yet): this one takes over.
    auto old = connections.find(player.connection);
    if (old != connections.end()) Kick(old->second, ErrorCode::Kicked, "the same user rejoined on another connection");
  }
  RoomPlayer* seat = room.FindPlayer(actor);
  if (!seat) return FailJoin(c, request, ErrorCode::JoinFailedWithRejoinerNotFound, "the seat was given up");
  // Made active before EnterRoom, whose UpdateEmptySince has to count this seat.
  seat->inactive = false;
  seat->connection = c.id;
  EnterRoom(c, room, *seat, request, false, true);
}

// The common end of creating, joining and rejoining. The newcomer gets the join result with the
// snapshot first, then the cached events that build on it; the other players are told last. `seat`
// must already be active and tied to `c`.
void RoomServer::Impl::EnterRoom(ClientConnection& c, Room& room, RoomPlayer& seat, MessageKind request, bool created,
                                 bool rejoined) {
  c.room = &room;
  c.actor = seat.actor;
  link.Placed(c.id, room.creationOrder());
  OnLeaveLobby(c);
  ++c.partition->playersInRooms;
  // A new room, or one where everyone had become inactive, has no master. It is set before the
  // snapshot is taken so that the newcomer sees it.
  if (room.masterActor() == 0) room.SetMaster(seat.actor);
  room.UpdateEmptySince(now());
  RoomChanged(c.partition, room);
  log.Info(c.userId + (rejoined ? " rejoined room " : " joined room ") + room.name() + " as actor " +
           std::to_string(seat.actor));
  SendJoinResult(c, room, request, created, rejoined);
  ReplayCache(c, room);
  // The newcomer is left out, as the snapshot already lists it.
  Broadcast(room, PlayerJoinedMsg{PlayerInfo{seat.actor, seat.nickname, seat.userId, seat.properties, false}, rejoined},
            seat.actor);
}

void RoomServer::Impl::SendJoinResult(ClientConnection& c, Room& room, MessageKind request, bool created,
                                      bool rejoined) {
  JoinRoomResultMsg result;
  result.request = request;
  result.created = created;
  result.rejoined = rejoined;
  // EnterRoom has set this from the seat before calling.
  result.localActor = c.actor;
  result.room = room.Snapshot();
  Send(c.id, result);
}

void RoomServer::Impl::ReplayCache(ClientConnection& c, Room& room) {
  room.cache().ForEach([&](const CachedEvent& e) {
    if (e.kind == CachedEvent::Kind::Instantiate) {
      if (NetworkedObject* o = room.FindObject(e.viewId)) {
        // Stamped on a copy with the present owner: ownership may have changed since the object
        // was made, and the stored bytes stay as they are.
        scratch = o->instantiation;
        StampInstantiateOwner(scratch, o->owner());
        SendBytes(c.id, scratch);
      }
    } else {
      SendBytes(c.id, e.bytes);
    }
  });
}

// ------------------------------------------------------------------ leaving

void RoomServer::Impl::OnLeaveRoom(ClientConnection& c, const LeaveRoomMsg& m) {
  if (!c.room) {
    Refuse(c, MessageKind::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *c.room;
  RoomPlayer* player = room.FindPlayer(c.actor);
  c.room = nullptr;
  link.Placed(c.id, 0);
  --c.partition->playersInRooms;
  log.Info(c.userId + " left room " + room.name());
  // With a player time-to-live of 0 the wish to become inactive is ignored and the seat is
  // removed.
  if (player && m.becomeInactive && room.options().playerTtlMs != 0) {
    MakeInactive(room, *player);
  } else if (player) {
    RemovePlayerForGood(room, player->actor);
  }
  c.actor = 0;
  // Comes after the seat change because it counts active players.
  room.UpdateEmptySince(now());
  WatchTimers(c.partition, room);
  RoomChanged(c.partition, room);
  Send(c.id, LeftRoomMsg{});
}

// Used when the connection itself goes, so no reply is sent. The client has no say here: the seat
// is kept whenever the room's player time-to-live is not 0.
void RoomServer::Impl::DropFromRoom(ClientConnection& c) {
  if (!c.room) return;
  Room& room = *c.room;
  c.room = nullptr;
  link.Placed(c.id, 0);
  --c.partition->playersInRooms;
  // The seat must still belong to this connection; one that another connection has taken over is
  // left as it is.
  if (RoomPlayer* player = room.FindPlayer(c.actor); player && player->connection == c.id && !player->inactive) {
    if (room.options().playerTtlMs != 0) {
      MakeInactive(room, *player);
    } else {
      RemovePlayerForGood(room, player->actor);
    }
  }
  c.actor = 0;
  room.UpdateEmptySince(now());
  WatchTimers(c.partition, room);
  RoomChanged(c.partition, room);
}

// Keeps the seat, objects and buffered calls. The connection is zeroed together with the flag, as
// CheckConsistency expects, and both come before the hand-over, which would otherwise choose this
// player again.
void RoomServer::Impl::MakeInactive(Room& room, RoomPlayer& player) {
  player.inactive = true;
  player.connection = 0;
  player.inactiveSince = now();
  Broadcast(room, PlayerLeftMsg{player.actor, true});
  HandOverMasterIfNeeded(room, player.actor);
}

// Settles everything the actor owns before its seat goes; the other way round, objects would for a
// while name an owner without a seat.
void RoomServer::Impl::RemovePlayerForGood(Room& room, std::int32_t actor) {
  const bool cleanup = room.options().cleanupCacheOnLeave;
  // The list is a copy, so objects may be destroyed inside the loop.
  for (std::int32_t root : room.ObjectsOwnedBy(actor)) {
    if (cleanup) {
      DestroyObject(room, root, kRoomActor, actor);
    } else {
      room.SetOwner(root, kRoomActor);
      Broadcast(room, OwnershipChangedMsg{root, kRoomActor, actor}, actor);
    }
  }
  // Scene views belong to the level, so they go back to the room with or without cleanup.
  for (std::int32_t viewId : room.SceneViewsOwnedBy(actor)) {
    room.SetOwner(viewId, kRoomActor);
    Broadcast(room, OwnershipChangedMsg{viewId, kRoomActor, actor}, actor);
  }
  // Without cleanup the calls stay for later joiners, and ReusableActor holds the number back as
  // long as they do.
  if (cleanup) room.cache().RemoveCallsFrom(actor);
  room.RemovePlayer(actor);
  Broadcast(room, PlayerLeftMsg{actor, false});
  HandOverMasterIfNeeded(room, actor);
}

// With actors 1, 2 and 4 active and master 1 leaving, 2 takes over. The leaver must already be
// inactive or removed, or it could be picked again.
void RoomServer::Impl::HandOverMasterIfNeeded(Room& room, std::int32_t leaver) {
  if (room.masterActor() != leaver) return;
  const std::int32_t next = room.LowestActiveActor();
  room.SetMaster(next);
  // Nobody is left to tell. The master stays 0 until EnterRoom gives the role to the next player
  // who comes in.
  if (next == 0) return;
  log.Info("room " + room.name() + ": master passes from actor " + std::to_string(leaver) + " to " + std::to_string(next));
  Broadcast(room, MasterClientSwitchedMsg{next, leaver});
}

void RoomServer::Impl::RemoveRoom(Partition& p, const std::string& name) {
  auto it = p.rooms.find(name);
  if (it == p.rooms.end()) return;
  Room* room = it->second.get();
  log.Info("room " + name + " closed");
  // The joinable index, the age index and the timers refer to the room, so they are cleared while
  // it still exists. Erasing it from `rooms` destroys it, and its cache then takes its bytes off
  // the server's count.
  p.joinable.Remove(*room);
  p.roomsByAge.erase(room->creationOrder());
  timedRooms.erase(room);
  p.rooms.erase(it);
  MarkLobbyDirty(&p);
}

// Run after seats change, so that the joinable index and the lobby list follow. A null partition
// is ignored.
void RoomServer::Impl::RoomChanged(Partition* p, Room& room) {
  if (!p) return;
  p->joinable.Update(room);
  MarkLobbyDirty(p);
}

}  // namespace hw::net
