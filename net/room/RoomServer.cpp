/*
 * Takes in what the link reports: received bytes are rate limited, decoded and dispatched to the
 * handler of their message kind, while Tick expires connections, seats and rooms and pushes room
 * lists to lobbies. Outgoing messages are encoded into one shared buffer, so a step must be done
 * with its bytes before it sends another message. Faults count against a connection until Kick
 * closes and forgets it, after which its ClientConnection must not be used. The remaining
 * functions report state, compare running totals with the data behind them and validate a
 * configuration.
 */
#include "net/room/RoomServer.h"

#include <algorithm>
#include <cmath>

#include "net/protocol/ViewIds.h"
#include "net/room/RoomServerImpl.h"

namespace hw::net {
namespace {

constexpr std::size_t kServerLogLines = 10000;
// A room list part is cut before it grows past this, well below the whole-message limit.
constexpr std::size_t kRoomListPartBytes = 64 * 1024;

// Splits the kinds by number: those below 64 may come from clients. A new client request numbered
// 64 or above would be dropped by OnReceived before Dispatch sees it.
bool IsClientKind(MessageKind kind) { return static_cast<std::uint8_t>(kind) < 64; }

// std::get throws when the message holds another type, so each case in Dispatch must name the type
// that belongs to its kind.
template <class T>
T& As(Message& m) {
  return std::get<T>(m);
}

}  // namespace

RoomServer::Impl::Impl(RoomServerConfig cfg, ServerLink& l, Clock& c) : config(std::move(cfg)), link(l), clock(c) {
  log.SetCaptureLimit(kServerLogLines);
}

int RoomServer::Impl::roomCount() const {
  std::size_t n = 0;
  for (const auto& [key, p] : partitions) n += p->rooms.size();
  return static_cast<int>(n);
}

// ------------------------------------------------------------------ sending

void RoomServer::Impl::SendBytes(ConnectionId to, std::span<const std::uint8_t> bytes, Delivery d) {
  ++stats.messagesOut;
  stats.bytesOut += static_cast<std::int64_t>(bytes.size());
  link.Send(to, bytes, d);
}

void RoomServer::Impl::Send(ConnectionId to, const Message& m, Delivery d) {
  EncodeInto(m, scratch);
  SendBytes(to, scratch, d);
}

void RoomServer::Impl::SendToMany(const std::vector<ConnectionId>& to, std::span<const std::uint8_t> bytes,
                                  Delivery d) {
  if (to.empty()) return;
  // Traffic counts once per receiver: 100 bytes to 3 connections add 3 messages and 300 bytes.
  stats.messagesOut += static_cast<std::int64_t>(to.size());
  stats.bytesOut += static_cast<std::int64_t>(bytes.size() * to.size());
  link.SendToMany(to, bytes, d);
}

void RoomServer::Impl::Broadcast(Room& room, const Message& m, std::int32_t exceptActor, Delivery d) {
  EncodeInto(m, scratch);
  SendToMany(room.ActiveConnections(exceptActor), scratch, d);
}

// Lines that a client can provoke pass through its own quota, which keeps one connection from
// filling the log. The next line admitted after a gap tells how many were held back.
void RoomServer::Impl::LogAbuse(ClientConnection& c, LogLevel level, const std::string& line) {
  const LogQuota::Admission admitted = c.logQuota.Admit(now());
  if (!admitted.log) return;
  log.Write(level, admitted.suppressed == 0
                       ? line
                       : line + " (" + std::to_string(admitted.suppressed) + " more such lines from " + c.peer +
                             " were left out)");
}

// Answers a request that was understood but not granted. The client gets its refusal first, and
// only then may the strike kick it. Refusals have their own counter, apart from the one Strike
// uses for malformed or too frequent messages.
void RoomServer::Impl::Refuse(ClientConnection& c, MessageKind request, ErrorCode code, const std::string& why) {
  ++stats.refused;
  LogAbuse(c, LogLevel::Warning,
           "refused " + std::string(MessageKindName(request)) + " from " + c.userId + " (actor " +
               std::to_string(c.actor) + "): " + why);
  Send(c.id, OperationRefusedMsg{request, code, why});
  if (c.refusals.Strike(now())) {
    Kick(c, ErrorCode::Kicked,
         "refused " + std::to_string(config.limits.refusalsBeforeKick) + " operations within " +
             std::to_string(static_cast<int>(config.limits.strikeWindowSeconds)) + " s, last: " + why);
  }
}

// Writes to the log past the quota, so that a kick is recorded along with the number of lines held
// back. KickedMsg goes out before Close so that the client can learn the reason, and
// ForgetConnection comes last because the steps above read `c`.
void RoomServer::Impl::Kick(ClientConnection& c, ErrorCode code, const std::string& why) {
  ++stats.kicked;
  const int leftOut = c.logQuota.TakeSuppressed();
  log.Warning("disconnecting " + c.peer + " (" + (c.userId.empty() ? "not signed in" : c.userId) + "): " + why +
              (leftOut > 0 ? " (" + std::to_string(leftOut) + " lines about it were left out)" : ""));
  Send(c.id, KickedMsg{code, why});
  link.Close(c.id, why);
  ForgetConnection(c);
}

// Until the counter runs full nothing is sent to the client; the kick then carries the code of the
// last fault.
void RoomServer::Impl::Strike(ClientConnection& c, ErrorCode code, const std::string& why) {
  if (c.strikes.Strike(now())) {
    Kick(c, code, "too many refused messages, last: " + why);
  }
}

// ------------------------------------------------------------------ events

RoomServer::RoomServer(RoomServerConfig config, ServerLink& link, Clock& clock)
    : impl_(std::make_unique<Impl>(std::move(config), link, clock)) {}

RoomServer::~RoomServer() = default;

void RoomServer::OnConnected(ConnectionId connection, std::string_view peer) {
  Impl& s = *impl_;
  const auto& limits = s.config.limits;
  const double now = s.now();
  // An id that is already known keeps its existing state, and the event is ignored.
  auto [it, inserted] = s.connections.try_emplace(
      connection, ClientConnection{connection, std::string(peer), now, false, {}, {}, nullptr, nullptr, 0, false,
                                   TokenBucket(limits.messagesPerSecond, limits.messageBurst, now),
                                   StrikeCounter(limits.strikesBeforeKick, limits.strikeWindowSeconds),
                                   StrikeCounter(limits.refusalsBeforeKick, limits.strikeWindowSeconds),
                                   LogQuota(limits.loggedRefusalsPerWindow, limits.strikeWindowSeconds), now});
  if (!inserted) return;
  // The newcomer is stored first so that Kick has a connection to notify and close. The count
  // includes it: with a limit of 100, the 101st is turned away.
  if (static_cast<int>(s.connections.size()) > limits.maxConnections) {
    s.Kick(it->second, ErrorCode::ServerFull,
           "the server is full (" + std::to_string(limits.maxConnections) + " connections)");
  }
}

void RoomServer::OnReceived(ConnectionId connection, std::span<const std::uint8_t> bytes, Delivery delivery) {
  Impl& s = *impl_;
  auto it = s.connections.find(connection);
  if (it == s.connections.end()) return;
  ClientConnection& c = it->second;
  ++s.stats.messagesIn;
  s.stats.bytesIn += static_cast<std::int64_t>(bytes.size());
  // Set even for messages dropped below, so idle means silent, not lacking valid requests.
  c.lastHeardAt = s.now();

  // The rate check comes before decoding, so messages above the rate cost little work.
  if (!c.bucket.Take(s.now())) {
    ++s.stats.rateLimited;
    s.Strike(c, ErrorCode::RateLimited, "message rate above " + std::to_string(s.config.limits.messagesPerSecond) + "/s");
    return;
  }
  // The first byte is read before decoding, because a message of another protocol version may not
  // decode and would then count as malformed instead of telling the client which version is spoken
  // here. An empty message goes on to Decode.
  if (!c.authenticated && !bytes.empty() && bytes[0] != kProtocolVersion) {
    ++s.stats.kicked;
    const std::string why = "protocol version " + std::to_string(bytes[0]) + " is not spoken here (this server speaks " +
                            std::to_string(kProtocolVersion) + ")";
    s.log.Warning("refused connect from " + c.peer + ": " + why);
    s.Send(c.id, ConnectResultMsg{ErrorCode::ProtocolVersionMismatch, why, {}, {}, s.now()});
    s.link.Close(c.id, why);
    s.ForgetConnection(c);
    return;
  }
  auto decoded = Decode(bytes, s.config.limits.maxMessageBytes);
  if (!decoded.ok()) {
    ++s.stats.malformed;
    s.LogAbuse(c, LogLevel::Warning, "dropped a message from " + c.peer + ": " + decoded.error());
    // Decoding has failed either way; the size only decides which code a kick would carry.
    const bool tooLarge = bytes.size() > s.config.limits.maxMessageBytes;
    s.Strike(c, tooLarge ? ErrorCode::MessageTooLarge : ErrorCode::MalformedMessage, decoded.error());
    return;
  }
  if (!IsClientKind(KindOf(*decoded))) {
    ++s.stats.malformed;
    s.LogAbuse(c, LogLevel::Warning,
               "dropped a " + std::string(MessageKindName(KindOf(*decoded))) + " from " + c.peer +
                   ": only the server sends those");
    s.Strike(c, ErrorCode::MalformedMessage, "server message kind sent by a client");
    return;
  }
  s.Dispatch(c, *decoded, delivery);
}

void RoomServer::OnDisconnected(ConnectionId connection, std::string_view reason) {
  Impl& s = *impl_;
  auto it = s.connections.find(connection);
  // Nothing is left to do for a connection the server has already forgotten, as after a kick.
  if (it == s.connections.end()) return;
  s.log.Info("connection " + it->second.peer + " (" + it->second.userId + ") gone: " + std::string(reason));
  s.ForgetConnection(it->second);
}

void RoomServer::Impl::Dispatch(ClientConnection& c, Message& m, Delivery delivery) {
  const MessageKind kind = KindOf(m);
  // Answered before sign-in too. A ping does not prolong the wait for Connect, since that timeout
  // runs from connectedAt.
  if (kind == MessageKind::Ping) {
    Send(c.id, PongMsg{As<PingMsg>(m).clientTime, now()});
    return;
  }
  if (kind == MessageKind::Connect) {
    OnConnect(c, As<ConnectMsg>(m));
    return;
  }
  if (!c.authenticated) {
    Refuse(c, kind, ErrorCode::NotConnected, "send Connect first");
    return;
  }
  // A client kind without a case is ignored without an answer, so a new request needs its line
  // here as well as its handler. Only view streams are given the delivery they came with.
  switch (kind) {
    case MessageKind::JoinLobby: OnJoinLobby(c); break;
    case MessageKind::LeaveLobby: OnLeaveLobby(c); break;
    case MessageKind::CreateRoom: OnCreateRoom(c, As<CreateRoomMsg>(m)); break;
    case MessageKind::JoinRoom: OnJoinRoom(c, As<JoinRoomMsg>(m)); break;
    case MessageKind::JoinOrCreateRoom: OnJoinOrCreateRoom(c, As<JoinOrCreateRoomMsg>(m)); break;
    case MessageKind::JoinRandomRoom: OnJoinRandomRoom(c, As<JoinRandomRoomMsg>(m)); break;
    case MessageKind::LeaveRoom: OnLeaveRoom(c, As<LeaveRoomMsg>(m)); break;
    case MessageKind::SetRoomProperties: OnSetRoomProperties(c, As<SetRoomPropertiesMsg>(m)); break;
    case MessageKind::SetPlayerProperties: OnSetPlayerProperties(c, As<SetPlayerPropertiesMsg>(m)); break;
    case MessageKind::SetNickname: OnSetNickname(c, As<SetNicknameMsg>(m)); break;
    case MessageKind::SetRoomFlags: OnSetRoomFlags(c, As<SetRoomFlagsMsg>(m)); break;
    case MessageKind::RequestOwnership: OnRequestOwnership(c, As<RequestOwnershipMsg>(m)); break;
    case MessageKind::TransferOwnership: OnTransferOwnership(c, As<TransferOwnershipMsg>(m)); break;
    case MessageKind::Destroy: OnDestroy(c, As<DestroyMsg>(m)); break;
    case MessageKind::Instantiate: OnInstantiate(c, As<InstantiateMsg>(m)); break;
    case MessageKind::Rpc: OnRpc(c, As<RpcMsg>(m)); break;
    case MessageKind::ViewStream: OnViewStream(c, As<ViewStreamMsg>(m), delivery); break;
    case MessageKind::LoadLevel: OnLoadLevel(c, As<LoadLevelMsg>(m)); break;
    default: break;
  }
}

// ------------------------------------------------------------------ timers

void RoomServer::Tick() {
  // Expiry runs before the push, so that the lists sent in this tick already lack the rooms it
  // removed.
  impl_->ExpireConnections();
  impl_->ExpirePlayersAndRooms();
  impl_->PushLobbies();
}

void RoomServer::Impl::ExpireConnections() {
  // A walk of every connection, so not every tick: a fraction of the shorter
  // timeout is fine grain enough for timeouts of seconds and minutes.
  const double t = now();
  if (t < nextConnectionCheckAt) return;
  // With timeouts of 60 s when idle and 2 s to connect, the least of 1, 15 and 0.5 is taken, so
  // the next walk is due in 0.5 s.
  nextConnectionCheckAt = t + std::min({1.0, config.idleTimeoutSeconds / 4, config.connectTimeoutSeconds / 4});
  // Ids are gathered first because Kick changes the map being walked. An id lands in one list at
  // most, as one asks for a signed-in connection and the other for the opposite.
  std::vector<ConnectionId> late, idle;
  for (const auto& [id, c] : connections) {
    if (!c.authenticated && t - c.connectedAt > config.connectTimeoutSeconds) late.push_back(id);
    if (c.authenticated && t - c.lastHeardAt >= config.idleTimeoutSeconds) idle.push_back(id);
  }
  for (ConnectionId id : late) Kick(connections.at(id), ErrorCode::NotConnected, "no Connect in time");
  for (ConnectionId id : idle) {
    Kick(connections.at(id), ErrorCode::Kicked,
         "idle: nothing received for " + std::to_string(static_cast<int>(config.idleTimeoutSeconds)) + " s");
  }
}

void RoomServer::Impl::ExpirePlayersAndRooms() {
  const double t = now();
  // A copy, since rooms leave timedRooms inside the loop.
  const std::vector<std::pair<Room*, Partition*>> watched(timedRooms.begin(), timedRooms.end());
  for (auto [room, p] : watched) {
    const double ttl = room->options().playerTtlMs / 1000.0;
    bool someoneMayReturn = false;
    for (RoomPlayer* player : room->InactivePlayers()) {
      if (t - player->inactiveSince >= ttl) {
        log.Info("player " + player->userId + " (actor " + std::to_string(player->actor) + ") of room " +
                 room->name() + " did not come back in time");
        RemovePlayerForGood(*room, player->actor);
        RoomChanged(p, *room);
      } else {
        someoneMayReturn = true;
      }
    }
    // Read after the loop, since giving up seats may have changed it.
    const auto empty = room->emptySince();
    // A room in use with nobody away has nothing left to time. An empty one stays while a seat is
    // held in it, even past its own time-to-live; without held seats and with 10000 ms, it goes
    // once it has been empty for 10 s.
    if (!empty && !someoneMayReturn) {
      timedRooms.erase(room);
    } else if (empty && !someoneMayReturn && t - *empty >= room->options().emptyRoomTtlMs / 1000.0) {
      RemoveRoom(*p, room->name());
      // The room goes first, since its partition can only become unused without it. `p` may be
      // freed here and is not touched afterwards.
      FreePartitionIfUnused(p);
    }
  }
}

void RoomServer::Impl::PushLobbies() {
  const double t = now();
  const std::vector<Partition*> dirty(dirtyLobbies.begin(), dirtyLobbies.end());
  for (Partition* p : dirty) {
    if (p->lobbyMembers.empty()) {
      p->lobbyDirty = false;
      dirtyLobbies.erase(p);
      continue;
    }
    // Too early: the lobby stays marked, and the changes made until its time go out in one push.
    if (t < p->nextLobbyPushAt) continue;
    p->lobbyDirty = false;
    dirtyLobbies.erase(p);
    const std::size_t sent = PushLobbyTo(*p, std::vector<ConnectionId>(p->lobbyMembers.begin(), p->lobbyMembers.end()));
    // The pause grows with the bytes sent to all members together. At 50000 bytes per second, a
    // push of 200000 bytes holds the next one back for 4 s, even when the interval is 1 s.
    p->nextLobbyPushAt =
        t + std::max(config.lobbyUpdateInterval,
                     static_cast<double>(sent) / static_cast<double>(config.limits.lobbyBytesPerSecond));
  }
}

// Sends the whole state rather than changes: first the counts, then the visible rooms in age
// order, cut into parts. Returns the bytes sent, summed over the receivers: 500 bytes to 20
// members are 10000.
std::size_t RoomServer::Impl::PushLobbyTo(Partition& p, const std::vector<ConnectionId>& to) {
  EncodeInto(LobbyStatsMsg{p.playersOnline, p.playersInRooms, static_cast<std::int32_t>(p.rooms.size())}, scratch);
  SendToMany(to, scratch);
  std::size_t sent = scratch.size() * to.size();

  RoomListMsg part;
  std::size_t partBytes = 0;
  auto flush = [&](bool last) {
    part.last = last;
    EncodeInto(part, scratch);
    SendToMany(to, scratch);
    sent += scratch.size() * to.size();
    part = RoomListMsg{false, true, {}};
    partBytes = 0;
  };
  for (const auto& [order, room] : p.roomsByAge) {
    // Hidden rooms are skipped, while closed or full ones are still listed.
    if (!room->options().isVisible) continue;
    RoomListEntry entry = room->ListEntry();
    // An estimate, taken before the entry is moved into the part.
    const std::size_t size = entry.name.size() + EncodedSize(entry.properties) + 16;
    // The part is sent before the entry would take it past a limit: 65000 bytes held plus 600
    // exceed 65536. An empty part is never cut, so an entry larger than the limit travels alone.
    if (!part.rooms.empty() && (part.rooms.size() >= kMaxRoomListEntries || partBytes + size > kRoomListPartBytes)) {
      flush(false);
    }
    part.rooms.push_back(std::move(entry));
    partBytes += size;
  }
  // Runs even without a visible room, so receivers get a part flagged as the last and can tell
  // that the list is complete.
  flush(true);
  return sent;
}

// ------------------------------------------------------------------ inspection

const RoomServerStats& RoomServer::stats() const { return impl_->stats; }
int RoomServer::connectionCount() const { return static_cast<int>(impl_->connections.size()); }
Log& RoomServer::log() { return impl_->log; }
int RoomServer::roomCount() const { return impl_->roomCount(); }
int RoomServer::partitionCount() const { return static_cast<int>(impl_->partitions.size()); }
std::size_t RoomServer::cachedBytes() const { return impl_->cachedBytes; }

int RoomServer::playerCount() const {
  return static_cast<int>(std::count_if(impl_->connections.begin(), impl_->connections.end(),
                                        [](const auto& e) { return e.second.authenticated; }));
}

int RoomServer::playersInRooms() const {
  return static_cast<int>(std::count_if(impl_->connections.begin(), impl_->connections.end(),
                                        [](const auto& e) { return e.second.room != nullptr; }));
}

std::vector<RoomSummary> RoomServer::Rooms() const {
  std::vector<RoomSummary> out;
  for (const auto& [key, p] : impl_->partitions) {
    for (const auto& [order, room] : p->roomsByAge) {
      // The difference gives the seats held for absent players: 5 seated with 3 active leaves 2.
      const int active = room->activeCount();
      out.push_back(RoomSummary{p->appId, p->gameVersion, p->region, room->name(), active,
                                room->seatedCount() - active, room->masterActor(), room->objectCount(),
                                static_cast<int>(room->cache().size()), room->cache().bytes(), room->levelName()});
    }
  }
  return out;
}

std::optional<ConnectionId> RoomServer::FindConnection(std::string_view userId) const {
  // A walk over the connections; when several carry the user id, the first in map order is
  // returned.
  for (const auto& [id, c] : impl_->connections) {
    if (c.authenticated && c.userId == userId) return id;
  }
  return std::nullopt;
}

// Recounts from connections and rooms what the server keeps as running totals, and returns a line
// for each mismatch; an empty result means none was found. The connections are walked first to
// count players by partition, then the partitions are compared with those counts.
std::vector<std::string> RoomServer::CheckConsistency() const {
  const Impl& s = *impl_;
  std::vector<std::string> problems;
  const auto& l = s.config.limits;
  std::size_t cached = 0;
  int rooms = 0;
  std::map<const Partition*, std::pair<int, int>> seen;  // players online, in rooms
  for (const auto& [id, c] : s.connections) {
    if (!c.authenticated) {
      if (c.partition || c.room) problems.push_back("a connection not signed in has a partition or room");
      continue;
    }
    if (!c.partition) {
      problems.push_back("signed-in connection " + std::to_string(id) + " has no partition");
      continue;
    }
    ++seen[c.partition].first;
    if (!c.room) continue;
    ++seen[c.partition].second;
    // The link has to hold both ways: here from connection to seat, further down from a room's
    // active seats to their connections.
    const RoomPlayer* seat = c.room->FindPlayer(c.actor);
    if (!seat || seat->inactive || seat->connection != id) {
      problems.push_back("connection " + std::to_string(id) + " is not seated as its actor " + std::to_string(c.actor));
    }
  }
  for (const auto& [key, p] : s.partitions) {
    if (p->unused()) problems.push_back("partition " + p->appId + " " + p->gameVersion + " is unused but kept");
    if (static_cast<int>(p->rooms.size()) > l.maxRoomsPerApplication) problems.push_back("too many rooms in " + p->appId);
    if (p->roomsByAge.size() != p->rooms.size()) problems.push_back("rooms by age differ from rooms");
    // A partition with no signed-in connection gets a fresh 0/0 entry here, so wrong counters left
    // in it still show.
    const auto counts = seen[p.get()];
    if (counts.first != p->playersOnline || counts.second != p->playersInRooms) {
      problems.push_back("partition " + p->appId + " counts " + std::to_string(p->playersOnline) + "/" +
                         std::to_string(p->playersInRooms) + " players, connections say " +
                         std::to_string(counts.first) + "/" + std::to_string(counts.second));
    }
    for (const auto& [name, room] : p->rooms) {
      ++rooms;
      cached += room->cache().bytes();
      if (room->cache().bytes() > l.maxCachedBytesPerRoom) problems.push_back("room " + name + " caches too many bytes");
      if (static_cast<int>(room->cache().size()) > l.maxCachedEventsPerRoom) {
        problems.push_back("room " + name + " caches too many entries");
      }
      if (room->objectCount() > l.maxObjectsPerRoom) problems.push_back("room " + name + " holds too many objects");
      if (room->options().emptyRoomTtlMs > l.maxEmptyRoomTtlMs || room->options().playerTtlMs > l.maxPlayerTtlMs ||
          room->options().playerTtlMs < 0) {
        problems.push_back("room " + name + " has a timer past the caps");
      }
      for (const auto& p2 : room->CheckConsistency()) problems.push_back(p2);
      const RoomOptions& o = room->options();
      // The random-join index must hold exactly the rooms that are open, visible and not full,
      // which is the test RoomMatchIndex::Update applies.
      if (p->joinable.Contains(*room) != (o.isOpen && o.isVisible && !room->isFull())) {
        problems.push_back("room " + name + " is filed for random joins against its state");
      }
      for (ConnectionId seated : room->ActiveConnections()) {
        auto it = s.connections.find(seated);
        if (it == s.connections.end() || it->second.room != room.get()) {
          problems.push_back("room " + name + " seats connection " + std::to_string(seated) + " that is elsewhere");
        }
      }
      // A room that is empty or holds a seat for an absent player must be watched. The reverse is
      // not reported: a watched room that no longer needs it leaves timedRooms on a later tick.
      const bool timerDue = room->emptySince() || room->seatedCount() > room->activeCount();
      if (timerDue && !s.timedRooms.count(room.get())) problems.push_back("room " + name + " has a timer nobody runs");
    }
  }
  // CacheRoomFor relies on this total; a drift would make it refuse entries too early or admit too
  // many.
  if (cached != s.cachedBytes) problems.push_back("the server's cache count differs from its rooms'");
  if (s.cachedBytes > l.maxCachedBytesTotal) problems.push_back("the server caches too many bytes");
  if (rooms > l.maxRooms) problems.push_back("too many rooms");
  if (static_cast<int>(s.connections.size()) > l.maxConnections) problems.push_back("too many connections");
  return problems;
}

// Gathers the problems instead of stopping at the first, so a caller can show them all at once. An
// empty result means the configuration passed.
std::vector<std::string> RoomServer::ValidateConfig(const RoomServerConfig& config) {
  std::vector<std::string> problems;
  const auto& l = config.limits;
  if (config.regions.empty()) problems.push_back("no region is configured");
  for (const auto& r : config.regions) {
    if (r.empty() || r.size() > kMaxNameBytes) problems.push_back("region code \"" + r + "\" is empty or too long");
  }
  if (config.applications.empty()) problems.push_back("no application is configured");
  for (const auto& a : config.applications) {
    if (a.appId.empty() || a.appId.size() > kMaxNameBytes) problems.push_back("an application id is empty or too long");
  }
  if (l.maxRooms < 1) problems.push_back("max rooms must be at least 1");
  if (l.maxRoomsPerApplication < 1) problems.push_back("max rooms per application must be at least 1");
  if (l.maxCachedBytesPerRoom < 1024) problems.push_back("cached bytes per room must be at least 1024");
  if (l.maxCachedBytesTotal < l.maxCachedBytesPerRoom) {
    problems.push_back("cached bytes of the server must be at least those of one room");
  }
  if (l.refusalsBeforeKick < 1) problems.push_back("refusals before kick must be at least 1");
  if (l.loggedRefusalsPerWindow < 1) problems.push_back("logged refusals per window must be at least 1");
  if (l.maxEmptyRoomTtlMs < 0) problems.push_back("the longest empty-room time-to-live must not be negative");
  if (l.maxPlayerTtlMs < 0) problems.push_back("the longest player time-to-live must not be negative");
  if (l.randomJoinCandidates < 1) problems.push_back("random join candidates must be at least 1");
  // PushLobbies divides by this rate, so it must not be 0.
  if (l.lobbyBytesPerSecond < 1024) problems.push_back("lobby bytes per second must be at least 1024");
  // Written as a negation so that NaN fails as well: an ordering comparison with NaN is false, so
  // a plain `<= 0` would let it through.
  if (!(config.idleTimeoutSeconds > 0)) problems.push_back("idle timeout must be above 0 seconds");
  if (l.maxPlayersPerRoom < 1 || l.maxPlayersPerRoom > static_cast<int>(kMaxPlayersPerRoom)) {
    problems.push_back("max players per room must be 1 to " + std::to_string(kMaxPlayersPerRoom));
  }
  if (l.maxConnections < 1) problems.push_back("max connections must be at least 1");
  if (l.maxMessageBytes < 16 || l.maxMessageBytes > kMaxMessageBytes) {
    problems.push_back("message size limit must be 16 to " + std::to_string(kMaxMessageBytes) + " bytes");
  }
  // Tests for infinity alone; NaN is left to the negated comparisons, which cover each value
  // passed here.
  auto finite = [&](double v, const char* what) {
    if (std::isinf(v)) problems.push_back(std::string(what) + " must be finite");
  };
  finite(l.messagesPerSecond, "message rate");
  finite(l.messageBurst, "message burst");
  finite(l.strikeWindowSeconds, "strike window");
  finite(config.lobbyUpdateInterval, "lobby update interval");
  finite(config.connectTimeoutSeconds, "connect timeout");
  finite(config.idleTimeoutSeconds, "idle timeout");
  if (!(l.messagesPerSecond > 0)) problems.push_back("message rate must be above 0");
  if (!(l.messageBurst >= 1)) problems.push_back("message burst must be at least 1");
  if (l.strikesBeforeKick < 1) problems.push_back("strikes before kick must be at least 1");
  if (!(l.strikeWindowSeconds > 0)) problems.push_back("strike window must be above 0 seconds");
  if (l.maxCachedEventsPerRoom < 1) problems.push_back("cached events per room must be at least 1");
  if (l.maxObjectsPerRoom < 1) problems.push_back("objects per room must be at least 1");
  if (!(config.lobbyUpdateInterval > 0)) problems.push_back("lobby update interval must be above 0 seconds");
  if (!(config.connectTimeoutSeconds > 0)) problems.push_back("connect timeout must be above 0 seconds");
  return problems;
}

}  // namespace hw::net
